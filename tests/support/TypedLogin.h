#pragma once

#include "shell/account/LoginViewController.h"
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

// Types the phone number and password into the login screen as a person does (the number field
// may hold the last user's number) and taps "登录".
inline void typeLoginAndTap(LoginViewController *screen, const QString &phone = QStringLiteral("13800000000"),
                            const QString &password = QStringLiteral("123456"))
{
    screen->usernameTextField()->clear();
    QTest::keyClicks(screen->usernameTextField(), phone);
    QTest::keyClicks(screen->passwordTextField(), password);
    QTest::mouseClick(screen->loginButton(), Qt::LeftButton);
}

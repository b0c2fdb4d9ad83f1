/*
 * Declares a screen that owns two text fields, a check box and a button and lends them out through
 * getters. The right button's handler does nothing but start netRequest().
 */
#pragma once

#include "platform/widgets/ViewController.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// Changing the password of the logged-in user; a changed password logs the user out.
class KIVResetPasswordViewController : public ViewController
{
public:
    explicit KIVResetPasswordViewController(QWidget *parent = nullptr);

    QLineEdit *oldPasswordTF() const { return m_oldPasswordTF; }
    QLineEdit *newPasswordTF() const { return m_newPasswordTF; }
    QCheckBox *passwordSwitch() const { return m_passwordSwitch; }
    QPushButton *rightBBi() const { return m_rightBBi; }

    // Has no check of its own, so each click starts a request; input checks belong in
    // netRequest().
    void rightBBiClicked() { netRequest(); }
    void netRequest();
    void logoutAction();

protected:
    void viewDidLoad() override;

private:
    ProgressHud *prototypeHUD();
    void showResultHUD(bool success);
    void textFieldDidChange();
    void switchValueChanged();

    // These four pointers start as null, so a getter called too early returns null.
    QLineEdit *m_oldPasswordTF = nullptr;
    QLineEdit *m_newPasswordTF = nullptr;
    QCheckBox *m_passwordSwitch = nullptr;
    QPushButton *m_rightBBi = nullptr;
};

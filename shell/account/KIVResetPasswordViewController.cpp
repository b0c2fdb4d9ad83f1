/*
 * Changes the password of the logged-in user and, once the back end has accepted it, logs the user
 * out. The button in the bar is enabled only while both fields have text. netRequest sends the two
 * passwords under a blocking HUD, and showResultHUD shows the outcome. Only a success goes on to
 * logoutAction, which runs the common logout and returns to the root screen when the back end
 * confirms it.
 */
#include "shell/account/KIVResetPasswordViewController.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

#include "core/net/HttpUtil.h"
#include "core/net/ReplyEnvelope.h"
#include "im/ImError.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/StringTable.h"
#include "shell/account/KIVLogoutUtilBsn.h"
#include "shell/account/AccountStyle.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcResetPassword, "exh.account.password")

KIVResetPasswordViewController::KIVResetPasswordViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVResetPasswordViewController::viewDidLoad()
{
    setTitle(QStringLiteral("修改密码"));
    AccountStyle::fillBackground(this, AccountStyle::kPageGrey);
    m_rightBBi = new QPushButton(QStringLiteral("完成"));
    // Both fields start empty; textFieldDidChange takes over from the first change on.
    m_rightBBi->setEnabled(false);
    connect(m_rightBBi, &QPushButton::clicked, this, [this] { rightBBiClicked(); });
    setRightBarButtonItem(BarButtonItem{{}, {}, {}, m_rightBBi});

    const int w = PhoneScreen::width();
    auto row = [&](int section, const QString &label) {
        // Rows are 44 high in steps of 45, at y 20, 65 and 110, so one pixel of the page's grey
        // shows between them as a separator.
        const int y = 20 + section * 45;
        auto *cell = new QWidget(this);
        cell->setGeometry(0, y, w, 44);
        AccountStyle::fillBackground(cell, Qt::white);
        auto *text = plainLabel(cell, label);
        text->setGeometry(10, 7, 100, 30);
        text->setFont(QFont(QStringLiteral("Arial"), 15));
        return cell;
    };
    // The field's parent is the white row, so the geometry set below is relative to that row and
    // not to the page.
    m_oldPasswordTF = new QLineEdit(row(0, QStringLiteral("当前密码")));
    m_newPasswordTF = new QLineEdit(row(1, QStringLiteral("新密码")));
    for (QLineEdit *field : {m_oldPasswordTF, m_newPasswordTF}) {
        field->setGeometry(100, 7, w - 110, 30);
        field->setClearButtonEnabled(true);
        field->setEchoMode(QLineEdit::Password);
        connect(field, &QLineEdit::textChanged, this, [this] { textFieldDidChange(); });
    }
    connect(m_oldPasswordTF, &QLineEdit::returnPressed, this, [this] { m_newPasswordTF->setFocus(); });
    m_passwordSwitch = new QCheckBox(row(2, QStringLiteral("显示密码")));
    m_passwordSwitch->setGeometry(100, 7, 100, 30);
    connect(m_passwordSwitch, &QCheckBox::toggled, this, [this] { switchValueChanged(); });
    m_oldPasswordTF->setFocus();
}

void KIVResetPasswordViewController::textFieldDidChange()
{
    // Runs on every change of either field, so emptying one of them disables the button again.
    m_rightBBi->setEnabled(!m_oldPasswordTF->text().isEmpty() && !m_newPasswordTF->text().isEmpty());
}

void KIVResetPasswordViewController::switchValueChanged()
{
    const auto mode = m_passwordSwitch->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    m_oldPasswordTF->setEchoMode(mode);
    m_newPasswordTF->setEchoMode(mode);
}

ProgressHud *KIVResetPasswordViewController::prototypeHUD()
{
    // Lies over the whole navigation controller when there is one, so that it covers more than
    // this screen; otherwise over this screen alone.
    QWidget *over = navigationController() ? static_cast<QWidget *>(navigationController()) : this;
    auto *hud = new ProgressHud(over);
    hud->setStyle(ProgressHud::Style::Light);
    hud->setUserInteractionEnabled(true); // blocks every touch below it
    hud->setZoomAnimation(false);
    hud->setDimBackground(true);
    hud->setShadow(false);
    return hud;
}

void KIVResetPasswordViewController::netRequest()
{
    ProgressHud *hud = prototypeHUD();
    hud->setLabelText(QStringLiteral("密码重置中..."));
    hud->setMargin(10);
    hud->show(true);
    // The HUD and the screen are guarded separately, as either may be destroyed before the answer
    // arrives.
    QPointer<ProgressHud> progress(hud);
    QPointer<KIVResetPasswordViewController> self(this);
    const HttpParams params{{QStringLiteral("p.str1"), m_oldPasswordTF->text()},
                            {QStringLiteral("p.str2"), m_newPasswordTF->text()}};
    HttpUtil::sharedManager().updatePwd(
        params,
        [self, progress](HttpOperation *, const QJsonObject &reply) {
            if (progress)
                progress->hide(true, 100);
            // Any code other than success shows the failure mark, and the user stays logged in.
            if (self)
                self->showResultHUD(replyCode(reply) == kReplyCodeSuccess);
        },
        [progress](HttpOperation *, const HttpError &error) {
            // A failed connection only removes the HUD: no result is shown, no logout follows, and
            // the fields keep their text for another try.
            qCInfo(lcResetPassword) << "Error:" << error.message;
            if (progress)
                progress->hide(true);
        });
}

void KIVResetPasswordViewController::showResultHUD(bool success)
{
    ProgressHud *hud = prototypeHUD();
    hud->setLabelText(success ? QStringLiteral("密码修改成功") : QStringLiteral("密码修改失败"));
    hud->setMode(success ? ProgressHud::Mode::SuccessMark : ProgressHud::Mode::ErrorMark);
    hud->setSquare(true);
    hud->show(true);
    hud->hide(true, 1000);
    // Starts while the success mark is still showing; the mark does not delay the logout.
    if (success)
        logoutAction();
}

void KIVResetPasswordViewController::logoutAction()
{
    showHudInView(this, StringTable::text(QStringLiteral("setting.logoutOngoing")));
    QPointer<KIVResetPasswordViewController> self(this);
    // Passing true lets the logout go on when the IM service says that the user is not logged in.
    // Otherwise such a user would keep the local session after the password change.
    KIVLogoutUtilBsn::logout(
        true,
        [self](const ImError &error, bool loggedOff) {
            if (!self)
                return;
            // The progress hint goes away on either outcome; a refused logoff then shows its
            // reason in its place, and the session stays.
            self->hideHud();
            if (!loggedOff)
                self->showHint(error.description);
        },
        [self](bool replied, int code) {
            // Only a confirmed logout leaves this screen. A failed connection arrives as false and
            // -1, which leaves the screen where it is although the local session has ended.
            if (self && replied && code == kReplyCodeSuccess && self->navigationController())
                self->navigationController()->popToRootViewController(true);
        });
}

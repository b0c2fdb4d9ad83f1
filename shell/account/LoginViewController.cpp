/*
 * Collects a login name and password, encrypts them and passes them to AccountLogin, then pops
 * itself when a user comes back. The login button and the Return key both go through doLogin(),
 * which stops empty input and Chinese names before anything is sent. Registration and password
 * recovery share one phone verification screen, told apart by its operation flag. The previous
 * controller is read when a login starts, so it has to be set before that.
 */
#include "shell/account/LoginViewController.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/net/SessionKeys.h"
#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "core/util/FoundationExtend.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/Alerts.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "shell/account/AccountLogin.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"
#include "shell/account/AccountStyle.h"
#include "ui/IMAlertView.h"

LoginViewController::LoginViewController(QWidget *parent)
    : ViewController(parent)
{
}

void LoginViewController::viewDidLoad()
{
    const int width = PhoneScreen::width();
    auto *avatar = new ImageView(this);
    avatar->setGeometry(width / 2 - 40, 30, 80, 80);
    // The stored avatar value is appended to the base URL, with the default user icon as the
    // placeholder.
    avatar->setImageWithUrl(AppConfig::baseUrl() + UserDefaults::standard().stringForKey(SessionKeys::kLoginUserAvatar),
                            Resources::image(QStringLiteral("icon_user_default")), ImageLoader::NoOptions);

    m_username = new QLineEdit(this);
    m_username->setGeometry(13, 130, width - 26, 40);
    m_username->setPlaceholderText(QStringLiteral("手机号/用户名"));
    // Lets eventFilter() see the field gain focus.
    m_username->installEventFilter(this);
    m_password = new QLineEdit(this);
    m_password->setGeometry(13, 175, width - 26, 40);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("密码"));
    connect(m_username, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        m_password->clearFocus();
        doLogin();
    });

    // Gets no geometry here; viewWillAppear() places it.
    m_loginButton = new QPushButton(QStringLiteral("登录"), this);
    connect(m_loginButton, &QPushButton::clicked, this, [this] { doLogin(); });
    m_registerButton = new QPushButton(QStringLiteral("注册"), this);
    m_registerButton->setGeometry(13, PhoneScreen::height() / 2 + 55, 100, 30);
    connect(m_registerButton, &QPushButton::clicked, this, [this] { doRegister(); });
    m_forgotButton = new QPushButton(QStringLiteral("忘记密码"), this);
    m_forgotButton->setGeometry(width - 113, PhoneScreen::height() / 2 + 55, 100, 30);
    connect(m_forgotButton, &QPushButton::clicked, this, [this] { forgotAction(); });
    m_useIpSwitch = new QCheckBox(QStringLiteral("使用IP地址连接"), this);
    m_useIpSwitch->setGeometry(13, 220, width - 26, 30);
    // Set before toggled is connected, so showing the current setting does not run useIpAction()
    // and write it back.
    m_useIpSwitch->setChecked(ImClient::shared().chatManager().isUseIp());
    connect(m_useIpSwitch, &QCheckBox::toggled, this, [this] { useIpAction(); });

    const QString last = AccountLogin::lastLoginUsername();
    // With no remembered name the placeholder stays visible.
    if (!last.isEmpty())
        m_username->setText(last);
    setTitle(StringTable::text(QStringLiteral("AppName")));
}

void LoginViewController::viewWillAppear(bool)
{
    // Places the button above the register and forgot buttons, which start at half the height plus
    // 55: at height 568 it covers 284 to 327 and they begin at 339, so moving one means moving the
    // others.
    m_loginButton->setGeometry(13, PhoneScreen::height() / 2, PhoneScreen::width() - 26, 43);
}

bool LoginViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Editing the login name again starts a new password.
    if (watched == m_username && event->type() == QEvent::FocusIn)
        m_password->clear();
    // The event is only observed, so it must be passed on for the field to get its focus as usual.
    return ViewController::eventFilter(watched, event);
}

// More than a test: it also shows the alert when either field is blank, so call it once per login
// attempt.
bool LoginViewController::isEmpty()
{
    if (!m_username->text().isEmpty() && !m_password->text().isEmpty())
        return false;
    IMAlertView::showAlertWithTitle(StringTable::text(QStringLiteral("prompt")),
                                    StringTable::text(QStringLiteral("login.inputNameAndPswd")), {},
                                    StringTable::text(QStringLiteral("ok")), {});
    return true;
}

void LoginViewController::doLogin()
{
    if (isEmpty())
        return;
    // Ends editing in whichever field has the focus before the progress display or an alert
    // appears.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString name = m_username->text();
    // Refused locally with an alert, so no request is made for such a name.
    if (NSStringValid::isChinese(name)) {
        Alerts::presenter().present({StringTable::text(QStringLiteral("login.nameNotSupportZh")), QString(),
                                     {StringTable::text(QStringLiteral("ok"))}, {}, false, {}});
        return;
    }
    // The password is encrypted together with the name in front of it: name "ab" and password "cd"
    // encrypt "abcd". Changing the order or leaving out the name would produce a different
    // credential.
    loginWithUsername(CredentialCipher::encrypt(name), CredentialCipher::encrypt(name + m_password->text()));
}

// Expects both values already encrypted, as doLogin() passes them; plain text would go on
// unchanged.
void LoginViewController::loginWithUsername(const QString &username, const QString &password)
{
    // The login may finish after the screen is destroyed, so the callback checks this pointer
    // before touching it.
    QPointer<LoginViewController> self(this);
    AccountLogin::Options options = AccountLogin::Options::withProgressOn(this);
    options.previousVC = m_previousVC;
    options.finished = [self](const std::optional<LoginUserInfo> &user) {
        // No user means the login did not succeed; the screen stays open with its fields
        // untouched.
        if (!user)
            return;
        if (self) {
            // Stored before the pop, after which the screen may no longer exist and is not used
            // again here.
            self->m_loginUserInfo = user;
            if (NavigationController *navigation = self->navigationController())
                navigation->popViewController(true);
        }
        // Placed outside the self check, so the groups are updated after a successful login even
        // if the screen has gone.
        AccountLogin::updateGroupsAction();
    };
    // The options are moved because this is their last use; set further fields above this line.
    AccountLogin::loginWithUsername(username, password, std::move(options));
}

void LoginViewController::doRegister()
{
    auto *verify = new KIVVerifyPhoneNumberViewController;
    verify->setOperationFlag(1);
    // A parentless screen that nobody takes over has to be deleted here.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(verify, true);
    else
        delete verify;
}

void LoginViewController::forgotAction()
{
    auto *verify = new KIVVerifyPhoneNumberViewController;
    // 3 selects recovery: the next screen takes its title from it and sends it as the step when
    // asking for a code.
    verify->setOperationFlag(3);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(verify, true);
    else
        delete verify;
}

void LoginViewController::useIpAction()
{
    // Takes effect on the shared chat manager at once, without waiting for a login. viewDidLoad()
    // reads the same setting back for the check box.
    ImClient::shared().chatManager().setUseIp(m_useIpSwitch->isChecked());
}

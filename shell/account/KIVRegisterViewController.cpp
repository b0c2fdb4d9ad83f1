/*
 * Collects a password, and for a registration also a name, sends them to the back end and then
 * logs the user in. m_operationFlag steers every step: which fields viewDidLoad creates, what
 * finishBtnClicked requires, which request netRequest sends. A successful answer leads to
 * loginWithPhone, which hands over to AccountLogin and returns to the root screen once that login
 * is complete. The flag, the phone number in both forms and the code must be set by the caller
 * beforehand.
 */
#include "shell/account/KIVRegisterViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/StringTable.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/AccountLogin.h"
#include "shell/account/AccountStyle.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcRegister, "exh.account.register")

KIVRegisterViewController::KIVRegisterViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVRegisterViewController::viewDidLoad()
{
    setTitle(m_operationFlag == 3 ? QStringLiteral("重置密码")
             : m_operationFlag == 1 ? QStringLiteral("设置姓名与密码")
                                    : QString());
    AccountStyle::fillBackground(this, Qt::white);
    const int w = PhoneScreen::width();
    int y = 10;
    // Adds a field below the previous one and moves y on by 50. With flag 1 the fields start at 20
    // and 70 and y ends at 110; with flag 3 the single field starts at 20 and y ends at 60.
    auto field = [&](const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setGeometry(15, y + 10, w - 30, 30);
        edit->setPlaceholderText(placeholder);
        edit->setFont(QFont(QStringLiteral("Arial"), 18));
        y += 50;
        return edit;
    };
    if (m_operationFlag == 1) {
        m_loginNameTF = field(QStringLiteral("请输入真实姓名"));
        m_passwordTF = field(QStringLiteral("请输入6~16位数字或字母的密码"));
        connect(m_loginNameTF, &QLineEdit::returnPressed, this, [this] { m_passwordTF->setFocus(); });
    } else if (m_operationFlag == 3) {
        m_passwordTF = field(QStringLiteral("请输入密码"));
    }
    // Null for flags other than 1 and 3, which create no field.
    if (m_passwordTF) {
        m_passwordTF->setEchoMode(QLineEdit::Password);
        // Return in the password field does the same as the button, with the same checks.
        connect(m_passwordTF, &QLineEdit::returnPressed, this, [this] {
            m_passwordTF->clearFocus();
            finishBtnClicked();
        });
    }
    if (m_operationFlag != 1 && m_operationFlag != 3)
        return;
    m_finishButton = new QPushButton(m_operationFlag == 3 ? QStringLiteral("登 录") : QStringLiteral("立即注册"), this);
    m_finishButton->setGeometry(10, y + 15, w - 20, 40);
    m_finishButton->setStyleSheet(QStringLiteral("background: rgb(255,88,44); color: white; border-radius: 6px;"));
    connect(m_finishButton, &QPushButton::clicked, this, [this] { finishBtnClicked(); });
    if (m_operationFlag == 1) {
        m_termsLabel = plainLabel(this, QStringLiteral("注册表示您已同意"));
        m_termsLabel->setGeometry(10, y + 60, w - 20, 40);
        m_termsLabel->setStyleSheet(QStringLiteral("color: lightgray; font-size: 15px; font-weight: bold;"));
        // Applies the style sheet now; otherwise the width measured below would be that of the
        // default font, not of the bold 15 pixel one.
        m_termsLabel->ensurePolished();
        // The terms' title, drawn as a link, opens them.
        auto *terms = new QPushButton(QStringLiteral("《朗汇服务条款》"), this);
        terms->setObjectName(QStringLiteral("termsButton"));
        terms->setFlat(true);
        terms->setCursor(Qt::PointingHandCursor);
        terms->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #3791ed; "
                                            "font-size: 15px; text-decoration: underline; padding: 0; }"));
        terms->adjustSize();
        // Places the link 2 pixels after the label's text and centres it in the label's height of
        // 40. For a text 120 wide and a link 20 high, x is 10 + 120 + 2 = 132 and the link starts
        // 10 below the label's top.
        terms->move(10 + m_termsLabel->fontMetrics().horizontalAdvance(m_termsLabel->text()) + 2,
                    y + 60 + (40 - terms->height()) / 2);
        // The base address ends in "/", hence two slashes before "p".
        const QString address = QStringLiteral("%1/p/terms.html").arg(AppConfig::baseUrl());
        connect(terms, &QPushButton::clicked, this, [this, address] { openTerms(address); });
    }
}

void KIVRegisterViewController::openTerms(const QString &url)
{
    AccountHooksRegistry::pushScreen(this, QStringLiteral("webView"),
                                     {{QStringLiteral("url"), url}, {QStringLiteral("webTitle"), QStringLiteral("服务条款")}});
}

QVariantMap KIVRegisterViewController::form() const
{
    // Password recovery has no name field, so its real name goes out as an empty text.
    QVariantMap form{
        {QStringLiteral("p.str"), m_encryptCode},
        {QStringLiteral("p.user.realname"), m_loginNameTF ? m_loginNameTF->text() : QString()},
        {QStringLiteral("p.user.loginname"), m_encryptPhoneNum},
        {QStringLiteral("p.user.password"), m_passwordTF ? m_passwordTF->text() : QString()},
    };
    // Tells the back end which operation the form belongs to: flag 1 sends 1, flag 3 sends 2. With
    // another flag the entry is absent.
    if (m_operationFlag == 1)
        form.insert(QStringLiteral("p.int1"), 1);
    else if (m_operationFlag == 3)
        form.insert(QStringLiteral("p.int1"), 2);
    return form;
}

void KIVRegisterViewController::finishBtnClicked()
{
    qCDebug(lcRegister) << "finishBtnClicked";
    if (!m_passwordTF)
        return;
    // An empty field stops the request without a message. The length named in the placeholder is
    // not checked here.
    if (m_operationFlag == 3) {
        if (!m_passwordTF->text().isEmpty())
            netRequest(true);
    } else if (m_operationFlag == 1) {
        if (!m_loginNameTF->text().isEmpty() && !m_passwordTF->text().isEmpty())
            netRequest(false);
    }
}

void KIVRegisterViewController::netRequest(bool reset)
{
    // The answer may come after the screen is gone. The alert for a refused request needs no
    // screen and is still shown, but the login is started only while the screen exists.
    QPointer<KIVRegisterViewController> self(this);
    auto done = [self](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        if (self)
            self->loginWithPhone();
    };
    if (reset)
        HttpUtil::sharedManager().resetPassword(form(), done);
    else
        HttpUtil::sharedManager().accountRegister(form(), done);
}

void KIVRegisterViewController::loginWithPhone()
{
    // The pair is the plain phone number directly followed by the password, enciphered as one
    // text: "123" and "abc" are enciphered as "123abc". The password is read from the field again,
    // so the field must still hold what was sent.
    const QString pair = CredentialCipher::encrypt(m_decryptPhoneNum + m_passwordTF->text());
    QPointer<KIVRegisterViewController> self(this);
    AccountLogin::Options options = AccountLogin::Options::withProgressOn(this);
    options.previousVC = m_previousVC;
    options.removeMissingRole = true;
    options.finished = [self](const std::optional<LoginUserInfo> &user) {
        // Without a login record the screen stays open and the fields keep their text.
        if (!user || !self)
            return;
        self->m_loginUserInfo = user;
        if (NavigationController *navigation = self->navigationController())
            navigation->popToRootViewController(true);
    };
    AccountLogin::loginWithUsername(m_encryptPhoneNum, pair, std::move(options));
}

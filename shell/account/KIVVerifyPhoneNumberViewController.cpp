/*
 * Takes a phone number and an SMS code through one back-end call whose "p.opt" tells the steps
 * apart: 1 and 3 ask for a code, 2 checks it. Both controls lead to vAction(), which validates the
 * fields, encrypts them and sends the form along with a Request record. handleReply() reads the
 * answer by that record. A sent code starts the countdown that locks the code control, and a
 * passed check opens the register screen. The operation flag must be set before the screen loads,
 * as it selects the title and the code-sending step.
 */
#include "shell/account/KIVVerifyPhoneNumberViewController.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/CredentialCipher.h"
#include "platform/Alerts.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/KIVRegisterViewController.h"
#include "shell/account/AccountStyle.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcVerifyPhone, "exh.account.vcode")

namespace {
const QString kGetCode = QStringLiteral("获取验证码");

void alert(const QString &message)
{
    Alerts::presenter().present({QStringLiteral("提示"), message, {QStringLiteral("好的")}, {}, false, {}});
}

QFrame *line(QWidget *parent, const QRectF &frame)
{
    auto *view = new QFrame(parent);
    // Widgets sit on whole pixels, so fractional frames such as y 112.5 are rounded here.
    view->setGeometry(frame.toRect());
    view->setStyleSheet(QStringLiteral("background: lightgray;"));
    return view;
}
} // namespace

KIVVerifyPhoneNumberViewController::KIVVerifyPhoneNumberViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVVerifyPhoneNumberViewController::viewDidLoad()
{
    // Read once at load, so changing the flag later leaves the title as it is. Flags other than 1
    // and 3 give an empty title.
    setTitle(m_operationFlag == 3 ? QStringLiteral("找回密码") : m_operationFlag == 1 ? QStringLiteral("注册") : QString());
    AccountStyle::fillBackground(this, Qt::white);
    m_hCnt = 59;
    m_flag = 1;
    const int screenWidth = PhoneScreen::width();
    m_bgScrollView = AccountStyle::makeScrollView(this, screenWidth, PhoneScreen::height() - 64,
                                                  PhoneScreen::height() - 63, AccountStyle::kPageGrey);
    QWidget *content = m_bgScrollView->widget();
    const double w = screenWidth;

    auto *heading = plainLabel(content, QStringLiteral("请确认你的国家或地区并输入手机号"));
    heading->setGeometry(15, 10, int(w - 30), 50);
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(QFont(QStringLiteral("Helvetica"), 16));
    line(content, {10, 69, w - 20, 1});
    auto *country = new QLineEdit(QStringLiteral("中国 +86"), content);
    country->setGeometry(QRectF(10, 70, (w - 30) / 4, 42.5).toRect());
    country->setAlignment(Qt::AlignCenter);
    // Display only: the prefix cannot be edited and is not part of what vAction() sends.
    country->setEnabled(false);
    // QRect::right() is the last pixel inside, so +2 leaves one pixel free: a field at x 10 and 70
    // wide has right() 79, and the line stands at 81.
    line(content, {country->geometry().right() + 2.0, 70, 1, 42.5});
    m_telField = new QLineEdit(content);
    // A quarter and three quarters of the width less 30: at width 320 the country takes 72.5 from
    // x 10, and this field starts at 92.5 and ends at 310, 10 short of the edge.
    m_telField->setGeometry(QRectF((w - 30) / 4 + 20, 70, (w - 30) * 3 / 4, 42.5).toRect());
    m_telField->setPlaceholderText(QStringLiteral("请填写手机号码"));
    m_telField->setClearButtonEnabled(true);
    line(content, {10, 112.5, w - 20, 1});
    line(content, {10, 129, w - 20, 1});
    m_getCodeBtn = plainLabel(content, kGetCode);
    // At width 320 this spans 192.25 to 311, just right of the code field, which ends at 191.25.
    m_getCodeBtn->setGeometry(QRectF(w - (w - 30) * 3 / 8 - 19, 130, (w - 30) * 3 / 8 + 10, 43).toRect());
    m_getCodeBtn->setAlignment(Qt::AlignCenter);
    // A QLabel has no clicked signal, so eventFilter() turns the mouse release into a click.
    m_getCodeBtn->installEventFilter(this);
    setCodeControlIdle();
    m_codeField = new QLineEdit(content);
    m_codeField->setGeometry(QRectF(10, 130, (w - 30) * 5 / 8, 42.5).toRect());
    m_codeField->setPlaceholderText(QStringLiteral("短信验证码"));
    m_codeField->setAlignment(Qt::AlignCenter);
    m_codeField->setClearButtonEnabled(true);
    line(content, {m_codeField->geometry().right() + 2.0, 130, 1, 42.5});
    line(content, {10, 172.5, w - 20, 1});
    m_nextButton = new QPushButton(QStringLiteral("下一步"), content);
    m_nextButton->setGeometry(10, 210, int(w - 20), 42);
    m_nextButton->setStyleSheet(QStringLiteral("background: rgb(254,88,43); color: white; font-size: 18px;"));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextStep(); });
}

bool KIVVerifyPhoneNumberViewController::eventFilter(QObject *watched, QEvent *event)
{
    // An event filter sees mouse events even for a disabled widget, so the enabled state is tested
    // here; otherwise releases during the countdown would be taken as clicks and swallowed.
    if (watched == m_getCodeBtn && event->type() == QEvent::MouseButtonRelease && m_getCodeBtn->isEnabled()) {
        getCodeBtnClicked();
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

// Puts the label back to its clickable look. It serves both the first layout and the end of the
// countdown, so the two cannot drift apart.
void KIVVerifyPhoneNumberViewController::setCodeControlIdle()
{
    m_getCodeBtn->setText(kGetCode);
    m_getCodeBtn->setStyleSheet(QStringLiteral("background: rgb(254,88,43); color: white; font-size: 15px;"));
    m_getCodeBtn->setEnabled(true);
}

void KIVVerifyPhoneNumberViewController::getCodeBtnClicked()
{
    // Repeated from the filter because this method is public and can be called directly during the
    // countdown.
    if (!m_getCodeBtn->isEnabled())
        return;
    m_flag = m_operationFlag;
    // The operation flag doubles as the step: 1 or 3 asks for a code. With the default 0,
    // vAction() returns without sending.
    vAction(m_operationFlag);
}

void KIVVerifyPhoneNumberViewController::nextStep()
{
    m_flag = 2;
    vAction(2);
}

// Nothing is sent when a needed field is empty, which brings an alert, or when the step is not 1,
// 2 or 3, which passes silently.
void KIVVerifyPhoneNumberViewController::vAction(int step)
{
    Request request;
    request.step = step;
    request.phone = m_telField->text();
    QVariantMap form{{QStringLiteral("p.opt"), QString::number(step)}};
    if (step == 1 || step == 3) {
        if (request.phone.isEmpty()) {
            alert(QStringLiteral("手机号码不能为空"));
            return;
        }
    } else if (step == 2) {
        if (request.phone.isEmpty() || m_codeField->text().isEmpty()) {
            alert(QStringLiteral("手机号码和验证码不能为空"));
            return;
        }
        // The phone and code are joined before encryption: phone 123 with code 45 encrypts
        // "12345". The result is kept in the request so that openRegister() hands on the very
        // string that was checked.
        request.encryptCode = CredentialCipher::encrypt(request.phone + m_codeField->text());
        form.insert(QStringLiteral("p.str2"), request.encryptCode);
    } else {
        return;
    }
    request.encryptPhoneNum = CredentialCipher::encrypt(request.phone);
    form.insert(QStringLiteral("p.str1"), request.encryptPhoneNum);
    netRequestGetVcode(form, request);
}

void KIVVerifyPhoneNumberViewController::netRequestGetVcode(const QVariantMap &form, const Request &request)
{
    QPointer<KIVVerifyPhoneNumberViewController> self(this);
    // The request is copied into the closure, so edits made to the fields while waiting do not
    // change what the reply is matched with.
    HttpUtil::sharedManager().getVcode(form, [self, request](HttpOperation *, const QJsonObject &reply) {
        if (self)
            self->handleReply(request, reply);
    });
}

void KIVVerifyPhoneNumberViewController::handleReply(const Request &request, const QJsonObject &reply)
{
    const int code = replyCode(reply);
    qCDebug(lcVerifyPhone) << "getVcode response code" << code << "for step" << request.step;
    auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
    if (request.step == 1 || request.step == 3) {
        if (code == kReplyCodeSuccess) {
            m_hCnt = 59;
            startTime();
        } else if (code == kReplyCodeCodeAlreadySent) {
            // A code is still pending, so the countdown starts from the number in "data" instead
            // of 59. A missing or non-numeric value becomes 0.
            m_hCnt = reply.value(QStringLiteral("data")).toVariant().toInt();
            startTime();
        } else {
            account.showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        }
    } else if (request.step == 2) {
        // Only a confirmed code moves on; any other result brings an alert and leaves the fields
        // as typed, ready for another try.
        if (code == kReplyCodeSuccess)
            openRegister(request);
        else
            account.showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
    }
}

// Expects m_hCnt to be set by the caller. The callbacks use a bare this, which relies on the
// countdown being a member that ends with the screen.
void KIVVerifyPhoneNumberViewController::startTime()
{
    m_countdown.start(
        m_hCnt,
        [this](int secondsLeft) {
            m_getCodeBtn->setStyleSheet(QStringLiteral("background: lightgray; color: white; font-size: 15px;"));
            m_getCodeBtn->setText(SmsCodeCountdown::textForSeconds(secondsLeft));
            // Disabling the label is what blocks a second request; the grey style alone would not.
            // The closing callback enables it again.
            m_getCodeBtn->setEnabled(false);
        },
        [this] { setCodeControlIdle(); });
}

void KIVVerifyPhoneNumberViewController::openRegister(const Request &request)
{
    auto *next = new KIVRegisterViewController;
    next->setPreviousVC(AccountHooksRegistry::mainController());
    // Taken from the request, not from the text field, so the number passed on is the one the code
    // was checked for.
    next->setDecryptPhoneNum(request.phone);
    next->setEncryptCode(request.encryptCode);
    next->setEncryptPhoneNum(request.encryptPhoneNum);
    // The screen's own flag is needed here, because request.step is 2 for registration and
    // recovery alike.
    next->setOperationFlag(m_operationFlag);
    // Without a navigation controller nothing would take over the parentless screen, so it is
    // deleted.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(next, true);
    else
        delete next;
}

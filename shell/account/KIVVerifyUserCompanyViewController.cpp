/*
 * Shows the user's enterprise membership and offers the one action its status allows. The status
 * comes from the back end: a request fills m_orgAuth, m_status and m_orgName, then buildUIViews()
 * lays out the page from faceForStatus(). The button sends that face's opt with the name, and a
 * success asks for the status again instead of changing it locally. After a failed request an
 * alert appears and the page stays as it was.
 */
#include "shell/account/KIVVerifyUserCompanyViewController.h"
#include "shell/account/AccountStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"

Q_LOGGING_CATEGORY(lcOrgAuth, "exh.account.org")

namespace {
const QString kApplyNote = QStringLiteral("注: 加入企业后你的小“V”标志将会被点亮");
const QString kApply = QStringLiteral("申请加入企业");
} // namespace

// Single table for the page's behaviour; each entry lists in order showsOrgName, editable, note,
// button title and opt. Status 1, for example, locks the field and offers a withdrawal with opt 2,
// while status 2 offers leaving with opt 3.
KIVVerifyUserCompanyViewController::StateFace KIVVerifyUserCompanyViewController::faceForStatus(int status)
{
    switch (status) {
    case -1:
        // A returned application shows the name sent before but leaves it editable, so it can be
        // corrected and sent again with opt 1.
        return {true, true, QStringLiteral("注: 你的申请被退回，请重新提交申请"), kApply, 1};
    case 0:
    case 3:
        return {false, true, kApplyNote, kApply, 1};
    case 1:
        return {true, false, QStringLiteral("注: 已成功提交申请，正在审核中"), QStringLiteral("撤回申请"), 2};
    case 2:
        return {true, false, QStringLiteral("注: 已经成功加入了验证的企业"), QStringLiteral("退出该企业"), 3};
    default:
        // An unknown status gets an untitled button, and opt 0 makes actionBtnClicked() return
        // without a request.
        return {false, true, QString(), QString(), 0};
    }
}

KIVVerifyUserCompanyViewController::KIVVerifyUserCompanyViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVVerifyUserCompanyViewController::viewDidLoad()
{
    setTitle(QStringLiteral("变更企业"));
    AccountStyle::fillBackground(this, AccountStyle::kPageGrey);
    m_status = 0;
    m_optFlag = 1;
    m_orgName = QString();
    // Must exist before the request below, since its reply builds the views inside this scroll
    // view.
    m_bgScrollView = AccountStyle::makeScrollView(this, PhoneScreen::width(), PhoneScreen::height() - 64,
                                                  PhoneScreen::height() - 63, AccountStyle::kPageGrey);
    // The page is empty until the reply arrives, and textField(), label() and actionBtn() return
    // null until then.
    netRequestVerifyUserCompany();
}

void KIVVerifyUserCompanyViewController::netRequestVerifyUserCompany()
{
    QPointer<KIVVerifyUserCompanyViewController> self(this);
    HttpUtil::sharedManager().getMyOrgAuth({}, [self](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        qCDebug(lcOrgAuth) << "getMyOrgAuth response code" << code;
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        // Tested after the error branch, so a failure is reported even if the screen has been
        // closed.
        if (!self)
            return;
        // A reply that yields no record becomes a default OrgAuth, so m_orgAuth has a value from
        // here on.
        self->m_orgAuth = UtilBsn::sharedUtilBsn().getMyOrgAuthWithResponseObject(reply).value_or(OrgAuth{});
        self->m_status = self->m_orgAuth->status;
        self->m_orgName = self->m_orgAuth->org_name;
        // The caller's company name is only a suggestion: it is used with status 0, operation flag
        // 1 and no name from the back end. With status 1 the field keeps the back end's value,
        // even an empty one.
        if (self->m_status == 0 && self->m_operationFlag == 1 && self->m_orgName.isEmpty())
            self->m_orgName = self->m_companyName;
        self->buildUIViews(self->m_status);
    });
}

// Runs again after each successful status reply, so it replaces the widgets and all three member
// pointers. Pointers fetched earlier through the getters are invalid afterwards.
void KIVVerifyUserCompanyViewController::buildUIViews(int status)
{
    QWidget *content = m_bgScrollView->widget();
    // Without this the new widgets would pile up over the old ones. Direct children are enough, as
    // each takes its own children with it.
    qDeleteAll(content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    const int w = PhoneScreen::width();
    const StateFace face = faceForStatus(status);

    m_textField = new QLineEdit(content);
    m_textField->setGeometry(0, 30, w, 50);
    m_textField->setStyleSheet(QStringLiteral("background: white; border: 0.5px solid lightgray; border-radius: 3px;"
                                              " padding-left: 5px; color: rgb(54,54,54); font-size: 15px;"));
    m_textField->setPlaceholderText(QStringLiteral("请输入要加入的企业名称"));
    m_textField->setClearButtonEnabled(true);
    // For statuses without showsOrgName the text comes from m_orgName, which may hold the caller's
    // suggestion.
    m_textField->setText(face.showsOrgName && m_orgAuth ? m_orgAuth->org_name : m_orgName);
    m_textField->setEnabled(face.editable);
    connect(m_textField, &QLineEdit::editingFinished, this, [this] { m_orgName = m_textField->text(); });
    connect(m_textField, &QLineEdit::returnPressed, m_textField, &QWidget::clearFocus);

    m_label = plainLabel(content, face.note);
    m_label->setGeometry(5, 90, w - 10, 40);
    m_label->setStyleSheet(QStringLiteral("color: rgb(134,134,134); font-size: 13px;"));

    m_actionBtn = new QPushButton(face.button, content);
    m_actionBtn->setGeometry(10, 170, w - 20, 40);
    m_actionBtn->setStyleSheet(QStringLiteral("background: rgb(255,88,44); color: white; border-radius: 6px;"));
    connect(m_actionBtn, &QPushButton::clicked, this, [this] { actionBtnClicked(); });
    // The reply usually arrives with the page already visible, and children added then stay hidden
    // until shown.
    for (QWidget *view : {static_cast<QWidget *>(m_textField), static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_actionBtn)})
        view->show();
}

void KIVVerifyUserCompanyViewController::actionBtnClicked()
{
    // The field gives up the keyboard first, so a name typed just now is the one sent.
    if (m_textField && m_textField->isEnabled())
        m_orgName = m_textField->text();
    const StateFace face = faceForStatus(m_status);
    if (face.opt == 0)
        return;
    // Stored in the member because netRequestUserCompanyAction() reads it from there.
    m_optFlag = face.opt;
    netRequestUserCompanyAction();
}

// Sends m_orgName for each action. When withdrawing or leaving, the field is locked, so this is
// the name from the last status reply.
void KIVVerifyUserCompanyViewController::netRequestUserCompanyAction()
{
    const HttpParams params{{QStringLiteral("p.str"), m_orgName}, {QStringLiteral("p.opt"), QString::number(m_optFlag)}};
    QPointer<KIVVerifyUserCompanyViewController> self(this);
    HttpUtil::sharedManager().joinOrg(params, [self](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        qCDebug(lcOrgAuth) << "joinOrg response code" << code;
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        // Fetching the status again rebuilds the page with the next note and button, for example
        // from applying to withdrawing.
        if (self)
            self->netRequestVerifyUserCompany();
    });
}

/*
 * Shows an address or HTML text and lets back-end pages drive the app through links. A link
 * arrives from the page as a signal, is parsed into an action number with optional values, and
 * then opens the exhibitor page, renews the login, or opens the QR scanner. The exhibitor values
 * stay in two members between links, and the page is loaded again once a renewed login succeeds.
 */
#include "services/web/KIVWebViewController.h"

#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/SessionKeys.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/web/BridgeLink.h"
#include "services/web/BridgeWebPage.h"

#include <QPointer>

KIVWebViewController::KIVWebViewController(QWidget *parent)
    : WebScreenBase(parent)
{
}

void KIVWebViewController::viewDidLoad()
{
    m_opt = QStringLiteral("0");
    m_eeId = QStringLiteral("0");
    setUpWebView(QRect(0, 0, PhoneScreen::width(), PhoneScreen::height() - PhoneScreen::kNavigationBarHeight));
    // Connected before the load starts, so a link reported early by the first page still finds its
    // handler.
    connect(webPage(), &BridgeWebPage::bridgeLink, this, &KIVWebViewController::handleBridgeLink);
    if (operationFlag() == 1)
        loadHtmlString();
    else
        loadUrlWithHeaders();
}

void KIVWebViewController::handleBridgeLink(const QString &link)
{
    // Text that does not parse as an action is ignored, and so is an action number without a case
    // below.
    const std::optional<BridgeLink::Action> action = BridgeLink::parseAction(link);
    if (!action)
        return;
    switch (action->action) {
    case 1:
        // A value the link leaves out keeps what an earlier link set. With id1 25 and no opt on a
        // fresh screen, m_eeId becomes "25" and m_opt stays "0", so the exhibitor page gets 25 and
        // 0.
        if (action->id1)
            m_eeId = QString::number(*action->id1);
        if (action->opt)
            m_opt = QString::number(*action->opt);
        pushToExhibitorDetailVCWithEeid();
        break;
    case 2:
        renewLoginAndReload();
        break;
    case 3: {
        // Values the link leaves out are not put in the map, so the scanner screen can tell a
        // missing value from a 0.
        QVariantMap properties;
        if (action->opt)
            properties.insert(QStringLiteral("dActionOpt"), *action->opt);
        if (action->id1)
            properties.insert(QStringLiteral("lId"), *action->id1);
        ScreenRegistry::push(this, QStringLiteral("KIVAVQRCodeScanViewController"), properties);
        break;
    }
    default:
        break;
    }
}

void KIVWebViewController::pushToExhibitorDetailVCWithEeid(int)
{
    ScreenRegistry::push(this, QStringLiteral("KIVExhibitorDetailViewController"),
                         {{QStringLiteral("ee_id"), m_eeId.toInt()},
                          {QStringLiteral("opt"), m_opt.toInt()},
                          {QStringLiteral("enterprise_id"), 0},
                          {QStringLiteral("from_user_id"), 0}});
}

void KIVWebViewController::renewLoginAndReload()
{
    auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
    // With the login flag at 0 there is no login to renew, so the user is sent to the home page to
    // log in and the web page stays as it is.
    if (account.isLoginFlag() == 0) {
        showTip(QStringLiteral("需要返回首页登录"));
        return;
    }
    const auto &store = SecureStore::shared();
    account.keepLoginWithUsername(store.value(SessionKeys::kLoginUserName), store.value(SessionKeys::kLoginUserPassword));
    // The handlers hold the page weakly: a page that is gone neither reloads nor alerts.
    QPointer<KIVWebViewController> self(this);
    // The reload requests the screen's own url again, not the page the user may have reached
    // through links since.
    account.setSelfLoginSucessBlock([self] {
        if (self)
            self->loadUrlWithHeaders();
    });
    account.setSelfLoginFailBlock([self] {
        if (self)
            self->showTip(QStringLiteral("登录失败，需要返回首页登录"));
    });
}

void KIVWebViewController::showTip(const QString &message)
{
    AlertRequest alert;
    alert.title = QStringLiteral("提示");
    alert.message = message;
    alert.buttons = {QStringLiteral("好的")};
    Alerts::presenter().present(std::move(alert));
}

void KIVWebViewController::sharedWithSubject(const QString &, const QString &, const QString &)
{
    showTip(QStringLiteral("分享至第三方。。。"));
}

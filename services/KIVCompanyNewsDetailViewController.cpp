/*
 * Requests one news item when the screen loads and shows the HTML from the reply in a web view. A
 * spinner runs from the request until a successful reply, and the web view and its page are
 * created only then. An error code goes to the shared account alert instead.
 */
#include "services/KIVCompanyNewsDetailViewController.h"

#include <QPointer>
#include <QWebEngineView>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/PhoneScreen.h"
#include "services/web/BridgeWebPage.h"

KIVCompanyNewsDetailViewController::KIVCompanyNewsDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVCompanyNewsDetailViewController::~KIVCompanyNewsDetailViewController()
{
    // The page goes before its view so the browser process lets go of it in order.
    if (m_webView)
        m_webView->setPage(nullptr);
    // The page was created without a parent, so it is freed here; it is still null if no item
    // arrived, which delete accepts.
    delete m_page;
}

void KIVCompanyNewsDetailViewController::viewDidLoad()
{
    setTitle(QStringLiteral("资讯详情"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::White, this);
    m_activityIndicator->setGeometry(100, 100, 100, 100);
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->setPalette(QPalette(Qt::white));
    m_activityIndicator->show();
    m_activityIndicator->startAnimating();

    // The reply may come after the screen is closed; the QPointer is null by then and the reply is
    // dropped. The id is read now, so setArticleId has to come before the screen loads.
    QPointer<KIVCompanyNewsDetailViewController> self(this);
    HttpUtil::sharedManager().getExhNews(HttpParams{{QStringLiteral("p.id"), QString::number(m_articleId)}},
                                         [self](HttpOperation *, const QJsonObject &reply) {
                                             if (self)
                                                 self->handleReply(reply);
                                         },
                                         {});
}

void KIVCompanyNewsDetailViewController::handleReply(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    m_activityIndicator->stopAnimating();
    // One web view for the life of the screen: building another would lose the pointer to the
    // unparented page.
    if (m_webView)
        return;
    m_page = new BridgeWebPage;
    // Scripts are switched off before any HTML is loaded into the page.
    m_page->setScriptsEnabled(false);
    m_webView = new QWebEngineView(this);
    m_webView->setPage(m_page);
    m_webView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    // The article travels in the reply's description field, the same one that holds the message of
    // a failed reply.
    m_shownHtml = replyDesc(reply);
    m_page->showHtml(m_shownHtml);
    m_webView->show();
}

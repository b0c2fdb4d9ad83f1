/*
 * Builds the web view and its indicator for the web screens and keeps the navigation bar in step
 * with the page history. A subclass calls setUpWebView first and then one of the two loaders,
 * which use the page made there. Each finished load and each address change decides again whether
 * the bar shows its own two buttons or the normal back button.
 */
#include "services/web/WebScreenBase.h"

#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "services/web/BridgeWebPage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWeb, "exh.web")

WebScreenBase::WebScreenBase(QWidget *parent)
    : ViewController(parent)
{
}

WebScreenBase::~WebScreenBase()
{
    // The page goes before its view so the browser process lets go of it in order.
    if (m_webView)
        m_webView->setPage(nullptr);
    // The page was made without a parent, so nothing else deletes it; the view is a child of the
    // screen and goes later with the base class.
    delete m_page;
}

void WebScreenBase::setUpWebView(const QRect &frame)
{
    setTitle(m_webTitle);
    // Both buttons show from the start, so the user can leave during the first load; its end then
    // decides by the history.
    showBackAndClose(true);

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, this);
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->setPalette(QPalette(Qt::lightGray));

    m_page = new BridgeWebPage;
    m_webView = new QWebEngineView(this);
    m_webView->setPage(m_page);
    m_webView->setGeometry(frame);
    m_page->setBackgroundColor(QColor(247, 247, 247));

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_activityIndicator->startAnimating(); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) { webViewDidFinishLoad(ok); });
    // A page restored from the history may come back without a load of its own.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] { showBackAndClose(m_webView->history()->canGoBack()); });

    m_webView->show();
    // Centred on the screen's content area.
    const QSize indicatorSize = m_activityIndicator->sizeHint();
    const QPoint centre(PhoneScreen::width() / 2, (PhoneScreen::height() - PhoneScreen::kNavigationBarHeight) / 2);
    // The indicator's middle goes on the centre point: 37 wide on a 375-wide screen, it starts at
    // x = 187 - 18 = 169.
    m_activityIndicator->setGeometry(QRect(QPoint(), indicatorSize).translated(centre - QPoint(indicatorSize.width() / 2, indicatorSize.height() / 2)));
    // The view was shown after the indicator was made, so the indicator must be raised to stay
    // visible above it.
    m_activityIndicator->raise();
}

void WebScreenBase::loadUrlWithHeaders()
{
    const QUrl address(m_url);
    // Nothing is loaded for an empty or invalid address, so loadEnded is not emitted and the
    // buttons from setUpWebView stay.
    if (m_url.isEmpty() || !address.isValid())
        return;
    // Set for each load, because the same page object may have shown HTML with scripts off before.
    m_page->setScriptsEnabled(true);
    m_page->loadWithAgent(address);
}

void WebScreenBase::loadHtmlString()
{
    m_page->setScriptsEnabled(false);
    m_page->showHtml(m_htmlString);
}

void WebScreenBase::webViewDidFinishLoad(bool ok)
{
    // The indicator stops after a failed load too.
    m_activityIndicator->stopAnimating();
    if (!ok)
        qCWarning(lcWeb) << "加载发现页面出错！error = load failed";
    const bool canGoBack = m_webView->history()->canGoBack();
    qCDebug(lcWeb) << (canGoBack ? "canGoBack" : "cannotGoBack");
    showBackAndClose(canGoBack);
    emit loadEnded(ok);
}

void WebScreenBase::showBackAndClose(bool show)
{
    NavigationItem &item = navigationItem();
    // The items are rebuilt from nothing, so repeated calls do not pile up buttons; with show
    // false the normal back button returns.
    item.leftItems.clear();
    item.hidesBackButton = show;
    if (show) {
        QPointer<WebScreenBase> self(this);
        item.leftItems.push_back(BarButtonItem{QStringLiteral("返回"), {}, [self] {
                                                   if (self)
                                                       self->back();
                                               }, {}});
        item.leftItems.push_back(BarButtonItem{QStringLiteral("关闭"), {}, [self] {
                                                   if (self)
                                                       self->close();
                                               }, {}});
    }
    navigationItemChanged();
}

void WebScreenBase::back()
{
    if (m_webView && m_webView->history()->canGoBack()) {
        m_webView->back();
        return;
    }
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void WebScreenBase::close()
{
    if (NavigationController *nav = navigationController())
        nav->popToRootViewController(false);
}

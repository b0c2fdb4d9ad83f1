#include "services/web/BridgeWebPage.h"

#include "core/net/BackendOrigin.h"
#include "core/net/WebRequestHeaders.h"
#include "services/web/BackendCookieInterceptor.h"
#include "services/web/BridgeLink.h"
#include "services/web/LinkBridgeChannel.h"
#include "services/web/WebProfile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

Q_LOGGING_CATEGORY(lcBridge, "exh.web.bridge")

namespace {
// Runs in the app's world of every frame: cancels each "protocol:" navigation before the
// browser acts on it and passes its text on, queued until the channel is up.
const char kBridgeScript[] = R"JS(
(function () {
    if (window.__exhBridge) return;
    window.__exhBridge = true;
    var bridge = null, pending = [];
    function send(link) {
        if (bridge) bridge.report(link, location.origin); else pending.push(link);
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.linkBridge;
        pending.splice(0).forEach(send);
    });
    if (!window.navigation) return;
    navigation.addEventListener('navigate', function (event) {
        var link = event.destination.url;
        if (!/^protocol:/i.test(link)) return;
        event.preventDefault();
        send(link);
    });
})();
)JS";

QString bridgeScriptSource()
{
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelJs.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelJs.readAll());
    else
        qCWarning(lcBridge) << "qwebchannel.js missing; the link bridge stays silent";
    return source + QString::fromUtf8(kBridgeScript);
}
} // namespace

BridgeWebPage::BridgeWebPage(QObject *parent)
    : QWebEnginePage(WebProfile::shared(), parent)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("exhLinkBridge"));
    script.setSourceCode(bridgeScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);

    m_channelObject = new LinkBridgeChannel(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("linkBridge"), m_channelObject);
    setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    connect(m_channelObject, &LinkBridgeChannel::reported, this, &BridgeWebPage::reported);

    auto *cookies = new BackendCookieInterceptor(this);
    setUrlRequestInterceptor(cookies);
    // Queued: the interceptor reports from inside the request it stopped.
    connect(cookies, &BackendCookieInterceptor::redirectedAway, this, &BridgeWebPage::loadWithAgent, Qt::QueuedConnection);
}

void BridgeWebPage::setScriptsEnabled(bool enabled)
{
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

void BridgeWebPage::showHtml(const QString &html)
{
    m_htmlPending = true;
    // Other users' HTML gets an origin of its own that no server answers to, so that the
    // bridge script runs in it; its relative addresses lead nowhere.
    setHtml(html, m_heightReportsOnly ? QUrl(QStringLiteral("http://description.invalid/")) : QUrl());
}

bool BridgeWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // The HTML text the app itself shows arrives as a data address.
    if (m_htmlPending && isMainFrame && scheme == QLatin1String("data")) {
        m_htmlPending = false;
        return true;
    }
    if (url == QUrl(QStringLiteral("about:blank")) || url == QUrl(QStringLiteral("about:srcdoc")))
        return true;
    // A height report QUrl can hold ("protocol://wvheight:350" reads as a port) may come
    // this way before the bridge script sees it.
    if (m_heightReportsOnly && scheme == QLatin1String("protocol")) {
        const QString text = url.toString();
        if (const std::optional<double> height = BridgeLink::parseHeight(text))
            emit heightReported(*height);
        else
            emit bridgeLinkDropped(text);
        return false;
    }
    qCInfo(lcBridge) << "refused a navigation to scheme" << scheme << "type" << type;
    return false;
}

void BridgeWebPage::reported(const QString &link, const QString &origin)
{
    if (m_heightReportsOnly) {
        if (const std::optional<double> height = BridgeLink::parseHeight(link))
            emit heightReported(*height);
        else
            emit bridgeLinkDropped(link);
        return;
    }
    // Only the back end's own pages may ask the app for anything.
    if (!BackendOrigin::isBackendAddress(url()) || !BackendOrigin::isBackendAddress(QUrl(origin))) {
        qCInfo(lcBridge) << "ignored a bridge link of a page that is not the back end's";
        emit bridgeLinkDropped(link);
        return;
    }
    if (!BridgeLink::isBridgeScheme(link))
        return;
    emit bridgeLink(link);
}

void BridgeWebPage::loadWithAgent(const QUrl &url)
{
    QWebEngineHttpRequest request(url);
    request.setHeader(QByteArrayLiteral("Exh-Agent"), WebRequestHeaders::agent());
    load(request);
}

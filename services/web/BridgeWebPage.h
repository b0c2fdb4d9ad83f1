#pragma once

#include <QWebEnginePage>

class LinkBridgeChannel;
class QWebChannel;

// A web page of the app: it loads only http and https, and catches the link bridge.
//
// QUrl cannot hold "protocol://gotoPage:action=1&p.id1=25" (the part after the host reads
// as an invalid port), so acceptNavigationRequest never sees the link's text. A script in
// the app's own isolated world cancels every "protocol:" navigation through the
// Navigation API and reports its full text over a web channel of that world.
class BridgeWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit BridgeWebPage(QObject *parent = nullptr);

    // Scripts of the shown pages run (back-end pages) or not (HTML texts).
    void setScriptsEnabled(bool enabled);
    // Requests the address with "Exh-Agent"; the login cookie is added for the back end only.
    void loadWithAgent(const QUrl &url);
    // Shows HTML text with no base address and no cookie.
    void showHtml(const QString &html);
    // For HTML of other users: of all bridge links only height reports count, whatever
    // page sends them; the rest are dropped.
    void setHeightReportsOnly(bool only) { m_heightReportsOnly = only; }

signals:
    // A bridge link of a back-end page, as written.
    void bridgeLink(const QString &link);
    // A bridge link of any other page: cancelled and dropped.
    void bridgeLinkDropped(const QString &link);
    // A height report of a page shown with height reports only, as the link wrote it.
    void heightReported(double height);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void reported(const QString &link, const QString &origin);

    LinkBridgeChannel *m_channelObject = nullptr;
    QWebChannel *m_channel = nullptr;
    bool m_htmlPending = false;
    bool m_heightReportsOnly = false;
};

#pragma once

#include "platform/widgets/ViewController.h"

#include <QString>

class ActivityIndicator;
class BridgeWebPage;
class QWebEngineView;

// What the app's web screens share: the web view with its indicator, the "返回" and
// "关闭" bar buttons, and loading an address with the app's header fields or HTML text.
class WebScreenBase : public ViewController
{
    Q_OBJECT
public:
    explicit WebScreenBase(QWidget *parent = nullptr);
    ~WebScreenBase() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    QString webTitle() const { return m_webTitle; }
    void setWebTitle(const QString &title) { m_webTitle = title; }
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    QString htmlString() const { return m_htmlString; }
    void setHtmlString(const QString &html) { m_htmlString = html; }

    QWebEngineView *webView() const { return m_webView; }
    BridgeWebPage *webPage() const { return m_page; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }

    // "返回": one page back in the page's history, or leave the screen.
    void back();
    // "关闭": back to the root screen of the navigation stack.
    void close();

signals:
    // After each load, whatever its outcome.
    void loadEnded(bool ok);

protected:
    // Title, bar buttons, indicator and the web view at the frame; the caller loads.
    void setUpWebView(const QRect &frame);
    // Requests `url` with "Exh-Agent" and, for the back end only, the login cookie.
    void loadUrlWithHeaders();
    // Shows `htmlString` with no base address, scripts off.
    void loadHtmlString();
    virtual void webViewDidFinishLoad(bool ok);

private:
    void showBackAndClose(bool show);

    QString m_url;
    QString m_webTitle;
    int m_operationFlag = 0;
    QString m_htmlString;
    QWebEngineView *m_webView = nullptr;
    BridgeWebPage *m_page = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};

#pragma once

#include <QByteArray>
#include <QString>

#include "platform/widgets/ViewController.h"

class ActivityIndicator;
class BridgeWebPage;
class QWebEngineView;

// One news item ("资讯详情") as the HTML text the back end sends for it: shown with scripts
// off, no base address and no cookie.
class KIVCompanyNewsDetailViewController : public ViewController
{
public:
    explicit KIVCompanyNewsDetailViewController(QWidget *parent = nullptr);
    ~KIVCompanyNewsDetailViewController() override;

    int articleId() const { return m_articleId; }
    void setArticleId(int articleId) { m_articleId = articleId; }
    // Kept for the opener; the page does not read them.
    QString newsUrl() const { return m_newsUrl; }
    void setNewsUrl(const QString &url) { m_newsUrl = url; }
    QByteArray articleData() const { return m_articleData; }
    void setArticleData(const QByteArray &data) { m_articleData = data; }

    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    // None until the item arrives.
    QWebEngineView *webView() const { return m_webView; }
    BridgeWebPage *webPage() const { return m_page; }
    // The HTML text shown, empty before.
    QString shownHtml() const { return m_shownHtml; }

protected:
    void viewDidLoad() override;

private:
    void handleReply(const QJsonObject &reply);

    int m_articleId = 0;
    QString m_newsUrl;
    QByteArray m_articleData;
    QString m_shownHtml;
    ActivityIndicator *m_activityIndicator = nullptr;
    QWebEngineView *m_webView = nullptr;
    BridgeWebPage *m_page = nullptr;
};

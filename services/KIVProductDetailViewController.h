#pragma once

#include "services/ProductPageBase.h"
#include "services/ProductPaging.h"

class BridgeWebPage;
class QWebEngineView;

// The products of one exhibitor one by one, paged by the back end one product a page: a
// left swipe shows the next, a right swipe the previous. The description is the product's
// own HTML in a web view that reports its height.
class KIVProductDetailViewController : public ProductPageBase
{
public:
    explicit KIVProductDetailViewController(QWidget *parent = nullptr);
    ~KIVProductDetailViewController() override;

    int ee_id = 0;
    int enterprise_id = 0;
    int from_user_id = 0;
    int productIndex = 0;

    int total() const { return m_total; }
    double webViewHeight() const { return m_webViewHeight; }
    QWebEngineView *infoWebView() const { return m_infoWebView; }
    BridgeWebPage *infoWebPage() const { return m_infoWebPage; }
    // The white cover over the page while a product loads; null when none.
    QWidget *whiteView() const { return m_whiteView; }

    // Loads the product at `index`; productIndex follows when it arrives.
    void netRequestGetProductDetail(int index);
    void handleSwipes(ProductPaging::Swipe swipe);
    void toolBarBtn03Clicked() override;

protected:
    void loadFirst() override;
    double descriptionHeight() override;
    void fillDescription(QWidget *content) override;
    void detachDescription() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void netRequestGetProduct();
    void findProductIndex();
    void handleDetail(int index, const QJsonObject &reply);
    void newDescriptionView();
    void setReportedHeight(double height);
    void descriptionLoaded(bool ok);
    void removeWhiteView();

    int m_total = 0;
    double m_webViewHeight = 0;
    bool m_heightReported = false;
    int m_requestSerial = 0;
    QWebEngineView *m_infoWebView = nullptr;
    BridgeWebPage *m_infoWebPage = nullptr;
    QWidget *m_whiteView = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
};

#pragma once

#include <QPointer>
#include <QStringList>

#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class KIVExhibitorCellBtn;
class PhotoBroswerVC;
class PictureCarousel;
class QPushButton;

// What the two product pages share ("展品详情"): a grouped table of the product's pictures
// in a carousel over its name and view count, its description and, with operationFlag 1,
// its exhibitor strip; a toolbar button "在线交流" for the exhibitor's staff. The pages
// differ in how they load a product and how they show its description.
class ProductPageBase : public ViewController, protected TableViewDataSource, protected TableViewDelegate
{
public:
    static constexpr int kCarouselIntervalMs = 5000;
    static constexpr int kHudDismissMs = 100;
    static constexpr int kTextHintMs = 500;

    explicit ProductPageBase(QWidget *parent = nullptr);
    ~ProductPageBase() override;

    int productId = 0;
    int operationFlag = 0;

    const std::optional<ProductDetail> &productDetail() const { return m_productDetail; }
    QStringList carouselPicsArray() const { return m_carouselPicsArray; }
    TableView *tableView() const { return m_tableView; }
    // The carousel the table shows now; null without pictures.
    PictureCarousel *carousel() const;
    KIVExhibitorCellBtn *exhrCellBtn() const { return m_exhrCellBtn; }
    QPushButton *toolBarBtn03() const { return m_toolBarBtn03; }
    bool isCarouselRunning() const { return m_carouselTimer != 0; }

    void exhrCellBtnClicked();
    virtual void toolBarBtn03Clicked();
    PhotoBroswerVC *networkImageShow(int index);
    void runTimePage();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Sends the page's first request.
    virtual void loadFirst() = 0;
    // The description section: its row height and its content under the title.
    virtual double descriptionHeight() = 0;
    virtual void fillDescription(QWidget *content) = 0;
    // Takes a description view that outlives its rows out of the row before it empties.
    virtual void detachDescription() {}

    // Asks "/getProduct" for productId; a product that arrives is set, then `arrived` runs.
    void requestProductById(std::function<void()> arrived);
    // A new product: its pictures become the carousel's addresses.
    void setProduct(const std::optional<ProductDetail> &product);
    // The loading hint on the navigation view; dismissed a moment after the reply.
    void showLoading();
    void dismissLoadingSoon();
    // A text hint for half a second.
    void showTextHint(const QString &text);

    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int section) override;
    double heightForFooter(TableView *, int) override { return 12; }
    QWidget *viewForHeader(TableView *, int section) override;

    std::optional<ProductDetail> m_productDetail;

private:
    void buildToolbar();
    void fillStrip();

    QPointer<ProgressHud> m_loadingHud;
    QStringList m_carouselPicsArray;
    TableView *m_tableView = nullptr;
    QPointer<PictureCarousel> m_scrollView;
    KIVExhibitorCellBtn *m_exhrCellBtn = nullptr;
    QPushButton *m_toolBarBtn03 = nullptr;
    int m_carouselTimer = 0;
};

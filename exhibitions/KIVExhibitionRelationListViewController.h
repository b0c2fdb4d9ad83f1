#pragma once

#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <memory>

#include "core/model/Records.h"
#include "exhibitions/RelationListKinds.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class IMSearchBar;
class PagedListLoader;
class PictureCarousel;

// One list screen of six kinds (RelationListKinds): pavilions, exhibitions, exhibitors,
// products, the booths of one exhibitor category of one exhibition (under a billboard
// carousel) and the exhibitors the user follows. A search bar over the rows; a row opens
// its record's page.
class KIVExhibitionRelationListViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static constexpr int kCarouselIntervalMs = 6000;
    // The back end's billboard place of an exhibitor category.
    static constexpr int kCategoryBillboardPlace = 2;

    explicit KIVExhibitionRelationListViewController(QWidget *parent = nullptr);
    ~KIVExhibitionRelationListViewController() override;

    // Set before the push.
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int kind) { m_operationFlag = kind; }
    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int exhibitionId) { m_exhibitionId = exhibitionId; }
    int exhType() const { return m_exhType; }
    void setExhType(int exhType) { m_exhType = exhType; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    const QList<RelationListKinds::Row> &dataArray() const { return m_dataArray; }
    QString keyWords() const { return m_keyWords; }
    int pageIndex() const;
    // Whether a page request is out.
    bool isLoadingRows() const;
    const QList<Billboard> &billboardDataArray() const { return m_billboardDataArray; }
    const QStringList &carouselPicsArray() const { return m_carouselPicsArray; }

    void loadNewData();
    void loadMoreData();
    void netRequestGetBillboard();
    void onClickImage(int index);
    void runTimePage();

    // The search bar's actions.
    void searchBarTextDidBeginEditing();
    void searchBarCancelButtonClicked();
    void searchBarSearchButtonClicked();

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override;
    double heightForFooter(TableView *, int) override { return 5; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void handleBillboards(const QJsonObject &reply);
    QWidget *buildHeader(int W);

    int m_operationFlag = -1;
    int m_exhibitionId = 0;
    int m_exhType = 0;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    QList<RelationListKinds::Row> m_dataArray;
    QString m_keyWords;
    QStringList m_carouselPicsArray;
    QList<Billboard> m_billboardDataArray;
    std::unique_ptr<PagedListLoader> m_loader;
    // Billboard replies older than the newest request are dropped.
    int m_billboardSerial = 0;
};

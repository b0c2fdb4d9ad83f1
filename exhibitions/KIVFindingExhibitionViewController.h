/*
 * Declares the paged list page. The owner sets the kind, the exhibition id and the time zone
 * before the view loads, since loading picks the title, the header and the controls by kind. Rows
 * then flow from m_loader into m_dataArray, which the table reads through the private data source
 * methods, while the billboards take their own path through handleBillboards.
 */
#pragma once

#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <memory>

#include "core/model/Records.h"
#include "exhibitions/FindingExhibitionKinds.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class PagedListLoader;
class PictureCarousel;

// A paged list of one kind of record (FindingExhibitionKinds); the exhibitions come under a
// carousel of the back end's billboards. A row opens its record's page.
class KIVFindingExhibitionViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static constexpr int kCarouselIntervalMs = 5000;
    // The back end's billboard place of this page.
    static constexpr int kBillboardPlace = 1;

    explicit KIVFindingExhibitionViewController(QWidget *parent = nullptr);
    // Defined in the .cpp, where PagedListLoader is a complete type; the unique_ptr could not
    // delete it from the forward declaration here.
    ~KIVFindingExhibitionViewController() override;

    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int kind) { m_operationFlag = kind; }
    int exhibitionId() const { return m_exhibitionId; }
    // Goes into the parameters of each list request, so a later change shows only after the next
    // one.
    void setExhibitionId(int exhibitionId) { m_exhibitionId = exhibitionId; }
    // Used both when a reply is turned into rows and when an exhibition cell is filled.
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    TableView *tableView() const { return m_tableView; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    const QList<FindingExhibitionKinds::Row> &dataArray() const { return m_dataArray; }
    const QList<Billboard> &billboardDataArray() const { return m_billboardDataArray; }
    QString keyWords() const { return m_keyWords; }
    int pageIndex() const;
    bool isLoadingRows() const;

    // Loading needs the view to have loaded, as the loader is made there.
    void loadNewData();
    void loadMoreData();
    // The exhibitions that hold the keyword, from their first page; the next refresh drops it.
    void searchExhibitions(const QString &keyword);
    void netRequestGetBillboard();
    void onClickImage(int index);

protected:
    void viewDidLoad() override;

private:
    // One section for each record, with one row in it; the header of 1 and the footer of 10 then
    // set the records apart.
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 90; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 10; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void handleBillboards(const QJsonObject &reply);

    int m_operationFlag = -1;
    int m_exhibitionId = 0;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    TableView *m_tableView = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    QList<FindingExhibitionKinds::Row> m_dataArray;
    // Empty for the whole list; searchExhibitions sets it and loadNewData clears it.
    QString m_keyWords;
    QList<Billboard> m_billboardDataArray;
    std::unique_ptr<PagedListLoader> m_loader;
    // Number of the latest billboard request; a reply with another number is ignored.
    int m_billboardSerial = 0;
};

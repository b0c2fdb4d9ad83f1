#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class ExhibitionListSource;

// A paged list of exhibitions for a paging container, five at a time, with
// pull-to-refresh and load-more; the keyword goes out as plain text and every refresh
// starts again from page 1 with an empty keyword. Rows show the pavilion alone and a tap
// only deselects.
class KIVExhibitionTableViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVExhibitionTableViewController");
    static constexpr int kPageSize = 5;

    explicit KIVExhibitionTableViewController(QWidget *parent = nullptr);
    ~KIVExhibitionTableViewController() override;

    // What a paging container asks of a page placed in it.
    QString segmentTitle() const { return QStringLiteral("TableView"); }
    TableView *streachScrollView() const { return m_tableView; }

    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    TableView *tableView() const { return m_tableView; }
    const QList<Exhibition4List> &dataArray() const;
    // The last page received, counted from 1.
    int pageIndex() const;
    QString keyWords() const { return m_keyWords; }
    void setKeyWords(const QString &keyWords) { m_keyWords = keyWords; }
    const std::optional<ExhibitionPage> &exhPage() const;

    void loadNewData();
    void loadMoreData();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int numberOfSections(TableView *) override { return int(dataArray().size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 90; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 10; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    TableView *m_tableView = nullptr;
    QString m_keyWords = QStringLiteral("");
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    std::unique_ptr<ExhibitionListSource> m_source;
};

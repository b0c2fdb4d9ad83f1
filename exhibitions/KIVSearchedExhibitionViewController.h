#pragma once

#include <QList>
#include <QTimeZone>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class ExhibitionListSource;

// "展会": every exhibition that matches one query (up to 1000, one request, no paging
// controls). A row of a known status opens the exhibition's hub.
class KIVSearchedExhibitionViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVSearchedExhibitionViewController");
    static constexpr int kPageSize = 1000;

    explicit KIVSearchedExhibitionViewController(QWidget *parent = nullptr);
    ~KIVSearchedExhibitionViewController() override;

    // The query travels between screens as a map of its fields ("city_id", "type_id", "k",
    // "status").
    static QVariantMap queryProperty(const Query4Exh &query);
    static Query4Exh queryFromProperty(const QVariant &property);

    // Set before the view loads.
    const Query4Exh &q4e() const { return m_q4e; }
    void setQ4e(const Query4Exh &query) { m_q4e = query; }
    // The zone the dates are written in; the device's unless set.
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    TableView *tableView() const { return m_tableView; }
    const QList<Exhibition4List> &dataArray() const;
    const std::optional<ExhibitionPage> &exhPage() const;
    bool isLoading() const;

    void netRequestSearchExhibition();

protected:
    void viewDidLoad() override;

private:
    int numberOfSections(TableView *) override { return int(dataArray().size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 90; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 10; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    Query4Exh m_q4e;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    TableView *m_tableView = nullptr;
    std::unique_ptr<ExhibitionListSource> m_source;
};

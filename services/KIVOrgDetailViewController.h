/*
 * Declares the organisation screen, which is its table's own data source and delegate. What is
 * shown follows from two members that change together when a reply arrives: the detail record and
 * the list of rows derived from it.
 */
#pragma once

#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "services/OrgSections.h"

// "公司介绍": one organisation's logo, name, address, phone and web address, the
// exhibitions it hosted or attended, its introduction and cooperation information.
class KIVOrgDetailViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVOrgDetailViewController");

    explicit KIVOrgDetailViewController(QWidget *parent = nullptr);

    // Set by the opener before the view loads, because viewDidLoad sends the request with it.
    int org_id = 0;

    TableView *tableView() const { return m_tableView; }
    const std::optional<OrgDetail> &enterpriseDetail() const { return m_enterpriseDetail; }
    const QList<OrgSections::Row> &rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }

    void netRequestGetOrgDetail();

protected:
    void viewDidLoad() override;

private:
    // One section per entry of m_rows, so a section number is an index into that list.
    int numberOfSections(TableView *) override { return int(m_rows.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    // The first section sits at the top almost without a gap; later ones are set 10 apart.
    double heightForHeader(TableView *, int section) override { return section == 0 ? 0.01 : 10; }
    double heightForFooter(TableView *, int) override { return 0.01; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    OrgSections::Row rowAt(int section) const;
    QString textOf(OrgSections::Row row) const;
    int textHeight(const QString &text) const;

    // Empty until a request succeeds and its reply can be read.
    std::optional<OrgDetail> m_enterpriseDetail;
    // Starts with the rows for an empty types string, so the table has sections to show before the
    // first reply.
    QList<OrgSections::Row> m_rows = OrgSections::rows({});
    TableView *m_tableView = nullptr;
    // True from sending the request until its reply or failure, error codes included.
    bool m_loading = false;
};

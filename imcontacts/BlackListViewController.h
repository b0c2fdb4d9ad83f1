#pragma once

#include "imcontacts/BlacklistSections.h"
#include "imcontacts/ImTableScreen.h"

// The IM user names on the user's blacklist by index letter; a swipe takes one off.
// The IM service is asked asynchronously, so the window keeps answering meanwhile.
class BlackListViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit BlackListViewController(QWidget *parent = nullptr);

    const BlacklistSections &dataSource() const { return m_dataSource; }

    // Fetches the list from the service and shows it; a failed fetch shows an empty list.
    void reloadDataSource();

    int numberOfSections(TableView *) override { return int(m_dataSource.sections.size()); }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QStringList sectionIndexTitles(TableView *) override { return m_dataSource.indexTitles(); }
    int sectionForSectionIndexTitle(TableView *, const QString &title, int) override;
    bool canEditRow(TableView *, const IndexPath &) override { return true; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int section) override;
    QWidget *viewForHeader(TableView *, int section) override;
    CellEditingStyle editingStyleForRow(TableView *, const IndexPath &) override { return CellEditingStyle::Delete; }

protected:
    void viewDidLoad() override;

private:
    BlacklistSections m_dataSource;
    int m_fetch = 0; // the newest fetch; older answers are dropped
};

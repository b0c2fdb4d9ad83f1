#pragma once

#include <QList>

#include <memory>

#include "exhibitions/ExhFilterOptionList.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class IMSearchBar;
class IMSearchDisplayController;

// The region (flag 0) or industry (flag 1) picker of the quick filter: "全部" and the
// stored options, regions in letter sections with an index, a search over the names. A
// choice in the list is stored and ends the visit; one among the search results is stored
// and the page stays.
class KIVFilterExhibitionViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVFilterExhibitionViewController");

    explicit KIVFilterExhibitionViewController(QWidget *parent = nullptr);
    ~KIVFilterExhibitionViewController() override;

    // Set before the view loads.
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }

    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    IMSearchDisplayController *searchController();
    const ExhFilterOptionList *options() const { return m_options.get(); }
    const QList<ExhFilterOptionList::Option> &searchResults() const { return m_results; }
    QString keyWords() const { return m_keyWords; }

    void netRequestGetExhQueryOption();
    void loadLocalData();

protected:
    void viewDidLoad() override;

private:
    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QStringList sectionIndexTitles(TableView *) override;
    int sectionForSectionIndexTitle(TableView *, const QString &title, int index) override;
    double heightForRow(TableView *, const IndexPath &) override { return 44; }
    double heightForHeader(TableView *, int section) override;
    double heightForFooter(TableView *, int) override { return 0.01; }
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    bool isRegions() const { return m_operationFlag == 0; }
    // The options of a table section (section 0 is the "全部" row).
    const QList<ExhFilterOptionList::Option> *sectionOptions(int section) const;
    void searchTextDidChange(const QString &text);
    void searchResultSelected(TableView *table, const IndexPath &indexPath);
    TableViewCell *searchResultCell(TableView *table, const IndexPath &indexPath);
    void endSearch();

    int m_operationFlag = 0;
    std::unique_ptr<ExhFilterOptionList> m_options;
    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
    std::unique_ptr<IMSearchDisplayController> m_searchController;
    QList<ExhFilterOptionList::Option> m_results;
    QString m_keyWords;
};

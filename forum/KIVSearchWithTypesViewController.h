#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "core/model/ForumRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/PagedListLoader.h"

class IMSearchBar;

// The forum search: typing offers "搜主题: <text>" and "搜用户: <text>"; choosing one (or
// the search key, which means the topic) lists the matching posts five a page.
class KIVSearchWithTypesViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    enum SearchType { kSearchTopic = 3, kSearchUser = 4 };

    explicit KIVSearchWithTypesViewController(QWidget *parent = nullptr);

    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    int stepFlag() const { return m_stepFlag; }
    int searchTypeFlag() const { return m_searchTypeFlag; }
    QString keyWords() const { return m_keyWords; }
    const QStringList &suggestions() const { return m_suggestions; }
    const QList<Forum4List> &results() const { return m_results; }
    // Whether the rows on screen are posts (a result page has arrived since the last edit).
    bool showsResults() const { return m_showsResults; }
    const PagedListLoader *loader() const { return m_loader.get(); }

    void textDidChange(const QString &text);
    void searchButtonClicked();
    void cancelButtonClicked();
    void loadMoreData();
    void netRequestSearchForum(PagedListLoader::Mode mode);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    PagedListLoader::Loaded applyPage(PagedListLoader::Mode mode, const QJsonObject &reply);
    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return m_showsResults ? 110 : 50; }
    double heightForHeader(TableView *, int) override { return 0.0001; }
    double heightForFooter(TableView *, int) override { return m_showsResults ? 5 : 0.0001; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    int m_stepFlag = 0;
    int m_searchTypeFlag = kSearchTopic;
    QString m_keyWords;
    QStringList m_suggestions;
    QList<Forum4List> m_results;
    bool m_showsResults = false;
    bool m_settingText = false;
    std::unique_ptr<PagedListLoader> m_loader;
    // Whether the search on its way is still wanted (no edit since it was sent).
    bool m_resultsWanted = false;
    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
};

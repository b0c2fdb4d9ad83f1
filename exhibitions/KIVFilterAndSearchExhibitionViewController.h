#pragma once

#include <QPointer>
#include <QPushButton>

#include <functional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class IMSearchBar;

// "快速筛选": the region and industry rows that open their pickers, a keyword, "搜  索"
// for the results of the filter and keyword, and "保存筛选条件", which tells the opener the
// filter changed and goes back.
class KIVFilterAndSearchExhibitionViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVFilterAndSearchExhibitionViewController");

    explicit KIVFilterAndSearchExhibitionViewController(QWidget *parent = nullptr);

    // What the save reports to (the home refreshes its lists); may be empty.
    void setOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }

    TableView *tableView() const { return m_tableView; }
    IMSearchBar *searchBar() const { return m_searchBar; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QString keyWords() const { return m_keyWords; }

    // The query "搜  索" sends: the stored region and industry and the keyword.
    Query4Exh query() const;
    void searchBtnClicked();
    void saveBtnClicked();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int numberOfRows(TableView *, int) override { return 2; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 44; }
    double heightForHeader(TableView *, int) override { return 10; }
    double heightForFooter(TableView *, int) override { return 150; }
    QWidget *viewForFooter(TableView *, int) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    QPushButton *makeButton(QWidget *parent, int y, const QString &title);

    std::function<void()> m_onSaved;
    QString m_keyWords;
    TableView *m_tableView = nullptr;
    IMSearchBar *m_searchBar = nullptr;
    // In the section footer, which the table may build again.
    QPointer<QPushButton> m_searchButton;
    QPointer<QPushButton> m_saveButton;
};

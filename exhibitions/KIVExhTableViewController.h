#pragma once

#include <QList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class QPushButton;
class KIVExhTableViewController;
class PagedListLoader;

// What a status list reports to the page that hosts it.
class KIVExhTableViewControllerDelegate
{
public:
    virtual ~KIVExhTableViewControllerDelegate() = default;
    // On every scroll of the list. offsetY is below 0 while the list is pulled past its top
    // (a pull to refresh, or the scroll-to-top button).
    virtual void tableViewScrollViewDidScroll(KIVExhTableViewController *list, int offsetY) = 0;
    virtual void tableViewSelected(const Exhibition4List &record) = 0;
};

// One page of the exhibition home: the exhibitions of one status, five at a time, with
// pull-to-refresh and load-more.
class KIVExhTableViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    enum Mode { Refresh = 0, LoadMore = 1 };

    explicit KIVExhTableViewController(QWidget *parent = nullptr);
    ~KIVExhTableViewController() override;

    // The status shown (4, 3 or 2); set before the view loads.
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int status) { m_operationFlag = status; }
    KIVExhTableViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KIVExhTableViewControllerDelegate *delegate) { m_delegate = delegate; }
    // The zone the dates are written in; the device's unless set.
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    // Told once, after the first page's reply (rows or not) or failure has been taken.
    void setFirstAnswer(std::function<void()> answered) { m_firstAnswer = std::move(answered); }
    bool hasFirstAnswer() const { return m_answered; }

    TableView *tableView() const { return m_tableView; }
    QPushButton *scrollTopButton() const { return m_scrollTopButton; }
    const QList<Exhibition4List> &dataArray() const { return m_dataArray; }
    // The last page received, counted from 1 (0 before the first).
    int pageIndex() const;
    const std::optional<ExhibitionPage> &exhPage() const { return m_exhPage; }

    void loadNewData();
    void loadMoreData();
    void netRequestSearchExhibition(int mode);
    void scrollTopBtnClicked();

protected:
    void viewDidLoad() override;

private:
    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 90; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 10; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;
    void didScroll(TableView *table) override;

    void reportScroll(int offsetY);
    void noteAnswered();

    int m_operationFlag = 0;
    KIVExhTableViewControllerDelegate *m_delegate = nullptr;
    TableView *m_tableView = nullptr;
    QPushButton *m_scrollTopButton = nullptr;
    QList<Exhibition4List> m_dataArray;
    std::optional<ExhibitionPage> m_exhPage;
    std::unique_ptr<PagedListLoader> m_loader;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    std::function<void()> m_firstAnswer;
    bool m_answered = false;
};

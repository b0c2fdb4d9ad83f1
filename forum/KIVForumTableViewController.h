#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "core/model/ForumRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/PagedListLoader.h"

class KIVForumTableViewControllerDelegate;

// One page of "我的": the user's posts (operationFlag 0), the replies others wrote to them
// (1) or the user's own replies (2), five a page. Taps go to the delegate; the list itself
// only deletes the user's own replies.
class KIVForumTableViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVForumTableViewController(QWidget *parent = nullptr);

    void setDelegate(KIVForumTableViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    int operationFlag() const { return m_operationFlag; }

    TableView *tableView() const { return m_tableView; }
    const PagedListLoader *loader() const { return m_loader.get(); }
    const QList<Forum4List> &posts() const { return m_posts; }
    const QList<ForumReplyDetail> &replies() const { return m_replies; }
    int rowCount() const { return int(m_operationFlag == 0 ? m_posts.size() : m_replies.size()); }

    void loadNewData();
    void loadMoreData();
    void reloadData();
    // The action button of a reply row: answer it (1) or delete it (2).
    void rightClickAction(const ForumReplyDetail &reply);
    void nameClickAction(const ForumReplyDetail &reply);
    void subjectHighlightClickAction(const ForumReplyDetail &reply);
    void subjectUnhighlightClickAction(const ForumReplyDetail &reply);

protected:
    void viewDidLoad() override;

private:
    void netRequestDeleteForumReplyById(int id);
    PagedListLoader::Loaded applyPage(PagedListLoader::Mode mode, const QJsonObject &reply);
    int numberOfSections(TableView *) override { return rowCount(); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 10; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;
    void didScroll(TableView *table) override;

    int m_operationFlag = 0;
    KIVForumTableViewControllerDelegate *m_delegate = nullptr;
    QList<Forum4List> m_posts;
    QList<ForumReplyDetail> m_replies;
    std::unique_ptr<PagedListLoader> m_loader;
    TableView *m_tableView = nullptr;
};

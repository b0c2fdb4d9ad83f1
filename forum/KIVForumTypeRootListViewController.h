#pragma once

#include <QJsonObject>
#include <QList>

#include "core/model/TableRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// The forum home "会展论坛": the built-in row "我关注的" and the forum types with their
// counts, a search button above them and "我的" in the bar. Fetches the types once.
class KIVForumTypeRootListViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVForumTypeRootListViewController(QWidget *parent = nullptr);

    TableView *tableView() const { return m_tableView; }
    const QList<ForumTypeDigest> &dataArray() const { return m_dataArray; }

    void rightBBiClicked();
    void searchBtnClicked();
    void netRequsetListForumType();

protected:
    void viewDidLoad() override;

private:
    void handleReply(const QJsonObject &reply);
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 70; }
    double heightForHeader(TableView *, int) override { return 0.01; }
    double heightForFooter(TableView *, int) override { return 5.01; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    TableView *m_tableView = nullptr;
    QList<ForumTypeDigest> m_dataArray;
};

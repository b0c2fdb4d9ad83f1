#pragma once

#include <QPointer>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class BridgeWebPage;

// "公司介绍" of an exhibitor: the company record the exhibitor page holds (logo, name,
// address, phone, web address, introduction and cooperation information). No request.
class KIVEnterpriseDetailViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVEnterpriseDetailViewController(QWidget *parent = nullptr);

    // Missing fields read as empty texts.
    EnterpriseDetail enterpriseDetail;

    TableView *tableView() const { return m_tableView; }
    // The cooperation text's page, shown with scripts off; null before its row is shown.
    BridgeWebPage *cooperationPage() const;
    // "暂无信息" when there is no cooperation text.
    QString cooperationHtml() const;

protected:
    void viewDidLoad() override;

private:
    int numberOfSections(TableView *) override { return 5; }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int section) override { return section == 0 ? 0.01 : 10; }
    double heightForFooter(TableView *, int) override { return 0.01; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    TableView *m_tableView = nullptr;
    QPointer<BridgeWebPage> m_cooperationPage;
};

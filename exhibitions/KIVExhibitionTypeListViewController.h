/*
 * Declares a list page whose state is one exhibition id and the categories last received for it;
 * the table callbacks turn that list into rows and the loader refills it.
 */
#pragma once

#include <QList>

#include <memory>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class PagedListLoader;

// "展商分类": the exhibitor categories of one exhibition; a category opens the booth list
// of that exhibition and category. Pulling down asks again.
class KIVExhibitionTypeListViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVExhibitionTypeListViewController(QWidget *parent = nullptr);
    // Defined in the .cpp, where PagedListLoader is a complete type, as unique_ptr needs in order
    // to delete it.
    ~KIVExhibitionTypeListViewController() override;

    int exhibitionId() const { return m_exhibitionId; }
    // Does not reload by itself: the id is read when a request is made, so a later change reaches
    // the list at the next refresh.
    void setExhibitionId(int exhibitionId) { m_exhibitionId = exhibitionId; }

    TableView *tableView() const { return m_tableView; }
    const QList<ExhibitionType4List> &dataArray() const { return m_dataArray; }

    // Needs viewDidLoad to have run, since that creates m_loader.
    void loadNewData();

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 5; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    int m_exhibitionId = 0;
    TableView *m_tableView = nullptr;
    QList<ExhibitionType4List> m_dataArray;
    std::unique_ptr<PagedListLoader> m_loader;
};

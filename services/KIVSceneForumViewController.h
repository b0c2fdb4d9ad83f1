/*
 * Declares a page that is its own table data source and delegate, one section for each event. The
 * inheritance is private, so other code reaches the rows through tableView() and dataArray() and
 * not through the callbacks.
 */
#pragma once

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

#include <QList>
#include <QTimeZone>

// "同期活动": the events held alongside an exhibition; a tap opens the event's back-end
// page in the in-app browser.
class KIVSceneForumViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVSceneForumViewController(QWidget *parent = nullptr);
    ~KIVSceneForumViewController() override;

    int exhibitionId() const { return m_exhibitionId; }
    // Stores the id without asking for anything. After the view has loaded,
    // netRequestGetListExhibitionForum must be called again for a new id to take effect.
    void setExhibitionId(int id) { m_exhibitionId = id; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    TableView *tableView() const { return m_tableView; }
    const QList<ExhibitionForum4List> &dataArray() const { return m_dataArray; }

    // Asks for the list; the argument is not read.
    void netRequestGetListExhibitionForum(int ignored = 0);

protected:
    void viewDidLoad() override;

private:
    // Events are sections and not rows; the 1 pixel header and footer keep neighbouring events
    // close together.
    int numberOfSections(TableView *) override { return int(m_dataArray.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 60; }
    double heightForHeader(TableView *, int) override { return 1; }
    double heightForFooter(TableView *, int) override { return 1; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    int m_exhibitionId = 0;
    // Null until viewDidLoad creates it as a child of the page.
    TableView *m_tableView = nullptr;
    QList<ExhibitionForum4List> m_dataArray;
    // Read as a row is filled, so setting another zone later leaves rows already shown unchanged
    // until they are filled again.
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
};

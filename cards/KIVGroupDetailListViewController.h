/*
 * Declares a table screen that is its own data source and delegate. The callbacks that return
 * counts, rows and letters read m_sections; loadLocalData replaces that list and
 * commitEditingStyle shrinks it, and both reload the table afterwards. groupId and groupName are
 * plain inputs that the opener sets before the view loads.
 */
#pragma once

#include <QList>

#include "cards/ContactSections.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// The contacts of one card group by index letter, titled with the group's name. A row opens
// the contact's card; a delete removes the contact from the whole card holder.
class KIVGroupDetailListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVGroupDetailListViewController(QWidget *parent = nullptr);

    QString groupId; // decimal
    QString groupName;

    const QList<ContactSection> &sections() const { return m_sections; }
    TableView *tableView() const { return m_tableView; }
    void loadLocalData();

    // No fixed sections precede the letters, so a table section is also an index into m_sections.
    int numberOfSections(TableView *) override { return int(m_sections.size()); }
    // value() gives an empty section for an index out of range, hence 0 rows.
    int numberOfRows(TableView *, int section) override { return int(m_sections.value(section).contacts.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QStringList sectionIndexTitles(TableView *) override { return ContactSections::titles(m_sections); }
    bool canEditRow(TableView *, const IndexPath &) override { return true; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 80; }
    double heightForHeader(TableView *, int) override { return 22; }
    double heightForFooter(TableView *, int) override { return 0.01; }
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<ContactSection> m_sections;
    // Null until viewDidLoad has run; loadLocalData checks for that.
    TableView *m_tableView = nullptr;
};

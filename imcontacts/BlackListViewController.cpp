/*
 * Lists the users blocked on the IM service in sections by index letter and unblocks one when its
 * row is deleted. Each load goes through reloadDataSource, which asks the service and sorts the
 * names into BlacklistSections; the table callbacks then read only from that structure. Answers
 * arrive later, so they check that the screen still exists, and fetches also check that no newer
 * one has started.
 */
#include "imcontacts/BlackListViewController.h"

#include <QLabel>
#include <QPointer>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ChatProfileViews.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

BlackListViewController::BlackListViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

void BlackListViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("friend.black")));
    makeTable();
    tableView()->setSeparatorsHidden(true);
    QPointer<BlackListViewController> self(this);
    tableView()->addRefreshHeader([self] {
        if (self)
            self->reloadDataSource();
    });
    // Nothing here calls reloadDataSource directly; the first load is left to the refresh header,
    // so the handler has to be attached before this line.
    tableView()->beginRefreshing();
}

void BlackListViewController::reloadDataSource()
{
    m_dataSource = {};
    // Each fetch takes a number. If a second pull starts fetch 2 while fetch 1 is still open,
    // answer 1 finds m_fetch at 2 and is dropped, and answer 2 fills the table and ends the
    // refresh.
    const int fetch = ++m_fetch;
    QPointer<BlackListViewController> self(this);
    ImClient::shared().chatManager().fetchBlockedList([self, fetch](const QStringList &names, const ImError &error) {
        if (!self || fetch != self->m_fetch)
            return;
        self->m_dataSource = BlacklistSections::sort(error ? QStringList() : names);
        if (self->tableView()) {
            self->tableView()->reloadData();
            self->tableView()->endRefreshing();
        }
    });
}

int BlackListViewController::numberOfRows(TableView *, int section)
{
    // An unknown section yields an empty list, so the count is 0 rather than a read out of range.
    return int(m_dataSource.sections.value(section).size());
}

TableViewCell *BlackListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("Cell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("Cell"));
    const QString name = m_dataSource.sections.value(indexPath.section).value(indexPath.row);
    cell->setIndexPath(indexPath);
    cell->imageView()->setImage(ChatProfileViews::defaultAvatar());
    cell->textLabel()->setText(name);
    cell->setUsername(name);
    return cell;
}

int BlackListViewController::sectionForSectionIndexTitle(TableView *, const QString &title, int)
{
    // The side index shows only letters that hold names, so its position is ignored and the title
    // is looked up among all sections. With only B and M shown, M is second in the index but
    // belongs to section 12.
    return m_dataSource.sectionOfTitle(title);
}

double BlackListViewController::heightForHeader(TableView *, int section)
{
    // Empty sections stay in the table to keep the numbering, and a height of 0 hides their
    // headers. viewForHeader applies the same test.
    return m_dataSource.sections.value(section).isEmpty() ? 0 : 22;
}

QWidget *BlackListViewController::viewForHeader(TableView *, int section)
{
    if (m_dataSource.sections.value(section).isEmpty())
        return nullptr;
    auto *header = new QWidget;
    ImScreenStyle::fillBackground(header, ImScreenStyle::settingsGrey());
    auto *label = plainLabel(header, m_dataSource.titles.value(section));
    label->setGeometry(10, 0, 100, 22);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return header;
}

void BlackListViewController::commitEditingStyle(TableView *, CellEditingStyle style, const IndexPath &indexPath)
{
    if (style != CellEditingStyle::Delete)
        return;
    const QString name = m_dataSource.sections.value(indexPath.section).value(indexPath.row);
    // An index path that no longer matches a row gives an empty name and ends here, before the
    // service is asked.
    if (name.isEmpty())
        return;
    QPointer<BlackListViewController> self(this);
    // The row stays until the service confirms. A failure shows the hint and leaves the list as it
    // was.
    ImClient::shared().chatManager().unblockBuddy(name, [self, name](const ImError &error) {
        if (!self)
            return;
        if (error) {
            self->showHint(error.description);
            return;
        }
        // By name: a refresh meanwhile may have moved the row.
        self->m_dataSource.remove(name);
        if (self->tableView())
            self->tableView()->reloadData();
    });
}

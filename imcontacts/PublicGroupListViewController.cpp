/*
 * Shows a paged list of public groups and lets the user look one up by id. The first page replaces
 * the rows and later pages are appended; each successful reply carries the cursor that the next
 * request sends. Scrolling drives the paging: once the last loaded row is visible, the next page
 * is requested. A counter raised on each reload lets page replies that belong to an older list be
 * dropped. Callbacks hold a guarded pointer, because the screen may be gone by the time they run.
 */
#include "imcontacts/PublicGroupListViewController.h"

#include <QLabel>
#include <QLineEdit>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ImListSearch.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/SmallViews.h"

namespace {

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

// An empty cursor means there is no further page to ask for; with any other the footer goes idle
// until the next scroll to the end.
int footerStateFor(const QString &cursor)
{
    return cursor.isEmpty() ? GettingMoreFooterView::GettingMoreFooterViewStateNoMore
                            : GettingMoreFooterView::GettingMoreFooterViewStateIdle;
}

} // namespace

PublicGroupListViewController::PublicGroupListViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

PublicGroupListViewController::~PublicGroupListViewController() = default;

void PublicGroupListViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.publicGroup")));
    makeTable();
    tableView()->setSeparatorsHidden(true);
    // Must exist before the fetch at the end of this method, because the page callbacks set its
    // state without a null check.
    m_footerView = new GettingMoreFooterView;
    m_footerView->resize(PhoneScreen::width(), 50);
    tableView()->setTableFooterView(m_footerView);
    QPointer<PublicGroupListViewController> self(this);
    // The rows are passed as a function rather than a list, so a search can read whatever pages
    // are loaded when it is called.
    m_searchController = ImListSearch::install(
        this, tableView(),
        [self] { return self ? ImListSearch::rowsOf(self->m_dataSource) : QVariantList(); },
        QStringLiteral("icon_contacts_group"),
        [self](const QString &id, const QString &subject) {
            if (self)
                self->openDetail(id, subject);
        });
    m_searchController->searchBar()->onSearchButtonClicked = [self] {
        if (self)
            self->searchButtonClicked();
    };
    tableView()->addRefreshHeader([self] {
        if (!self)
            return;
        // The reload only sends the request, so the pull header closes at once and the HUD shows
        // the progress from there.
        self->reloadDataSource();
        self->tableView()->endRefreshing();
    });
    tableView()->onScroll = [self] {
        if (!self || !self->tableView())
            return;
        const QList<IndexPath> visible = self->tableView()->indexPathsForVisibleRows();
        if (!visible.isEmpty())
            self->willDisplayRow(visible.last().row);
    };
    reloadDataSource();
}

void PublicGroupListViewController::reloadDataSource()
{
    // The reply of a superseded reload returns before it hides anything, so a HUD it left behind
    // is taken down here.
    hideHud();
    showHudInView(this, StringTable::text(QStringLiteral("loadData")));
    m_cursor.clear();
    // A next-page reply that the new count makes stale returns before it clears this flag; without
    // the reset, paging would stay blocked.
    m_isGettingMore = false;
    // Marks the replies still under way as stale: if this goes from 1 to 2, a reply that captured
    // 1 no longer matches and is ignored.
    const int fetch = ++m_fetch;
    QPointer<PublicGroupListViewController> self(this);
    chat().fetchPublicGroups(QString(), kPageSize, [self, fetch](const ImGroupPage &page, const ImError &error) {
        if (!self || fetch != self->m_fetch)
            return;
        self->hideHud();
        if (error) {
            // The old rows stay on screen after a failure, but the cursor is already empty, so
            // scrolling asks for nothing until a reload succeeds.
            self->m_footerView->setState(GettingMoreFooterView::GettingMoreFooterViewStateFailed);
            return;
        }
        self->m_dataSource = page.groups;
        self->tableView()->reloadData();
        self->m_cursor = page.cursor;
        self->m_footerView->setState(footerStateFor(page.cursor));
    });
}

void PublicGroupListViewController::willDisplayRow(int row)
{
    // Called on each scroll, so repeated calls must be harmless. With 50 rows loaded only row 49
    // passes, and the flag stops a second request for the same page; an empty list gives -1, which
    // no visible row equals.
    if (m_isGettingMore || row != m_dataSource.size() - 1 || m_cursor.isEmpty())
        return;
    m_footerView->setState(GettingMoreFooterView::GettingMoreFooterViewStateLoading);
    m_isGettingMore = true;
    // Read but not raised: a further page belongs to the same list as the pages before it.
    const int fetch = m_fetch;
    QPointer<PublicGroupListViewController> self(this);
    chat().fetchPublicGroups(m_cursor, kPageSize, [self, fetch](const ImGroupPage &page, const ImError &error) {
        if (!self || fetch != self->m_fetch)
            return;
        self->m_isGettingMore = false;
        if (error) {
            // The cursor has not moved, so scrolling at the last row again retries the same page.
            self->m_footerView->setState(GettingMoreFooterView::GettingMoreFooterViewStateFailed);
            return;
        }
        self->m_dataSource += page.groups;
        self->tableView()->reloadData();
        self->m_cursor = page.cursor;
        self->m_footerView->setState(footerStateFor(page.cursor));
    });
}

void PublicGroupListViewController::searchButtonClicked()
{
    searchBar()->textField()->clearFocus();
    // Results that are already listed stand; the lookup by id runs only when there are none.
    if (!m_searchController->resultsSource().isEmpty())
        return;
    // The typed id goes to the IM client only.
    const QString text = searchBar()->text();
    // A loaded group is answered without a request. The comparison is case-sensitive and takes the
    // typed text untrimmed.
    for (const ImGroup &group : std::as_const(m_dataSource)) {
        if (group.groupId == text) {
            showResults({group});
            return;
        }
    }
    showHudInView(this, StringTable::text(QStringLiteral("searching")));
    QPointer<PublicGroupListViewController> self(this);
    chat().searchPublicGroup(text, [self](const ImGroup &group, const ImError &error) {
        if (!self)
            return;
        self->hideHud();
        if (error) {
            self->showHint(StringTable::text(QStringLiteral("notFound")));
            return;
        }
        self->showResults({group});
    });
}

// Replaces the controller's results with rows of id and subject, then redraws the results table if
// there is one.
void PublicGroupListViewController::showResults(const QList<ImGroup> &groups)
{
    QVariantList rows;
    for (const ImGroup &group : groups)
        rows.append(QVariantMap{{QStringLiteral("id"), group.groupId}, {QStringLiteral("subject"), group.subject}});
    m_searchController->setResultsSource(rows);
    if (TableView *results = m_searchController->searchResultsTableView())
        results->reloadData();
}

TableViewCell *PublicGroupListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast holds because this method puts only BaseTableViewCell objects under this
    // identifier.
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("GroupCell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("GroupCell"));
    // A row out of range yields an empty group here instead of an invalid access.
    const ImGroup group = m_dataSource.value(indexPath.row);
    cell->imageView()->setImage(Resources::image(QStringLiteral("groupPublicHeader")));
    // Subjects are text from the service; as plain text, any markup in them is shown literally and
    // not rendered.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(group.subject.isEmpty() ? group.groupId : group.subject);
    return cell;
}

void PublicGroupListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.row < m_dataSource.size())
        openDetail(m_dataSource[indexPath.row].groupId, m_dataSource[indexPath.row].subject);
}

void PublicGroupListViewController::openDetail(const QString &groupId, const QString &subject)
{
    // The push can yield null, so the title is set only on a screen that was really opened.
    if (ViewController *detail = ScreenRegistry::push(this, QStringLiteral("PublicGroupDetailViewController"),
                                                      {{QStringLiteral("groupId"), groupId}}))
        detail->setTitle(subject);
}

IMSearchBar *PublicGroupListViewController::searchBar() const
{
    // Null until viewDidLoad has installed the search.
    return m_searchController ? m_searchController->searchBar() : nullptr;
}

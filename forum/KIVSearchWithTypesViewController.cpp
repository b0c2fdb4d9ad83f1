/*
 * Runs the forum search on a single table that shows either two suggestions or the posts found.
 * Typing goes to textDidChange, which rebuilds the suggestions and drops interest in a search
 * under way. Choosing a suggestion or pressing the search key sets the type and starts m_loader,
 * and applyPage switches the table to posts when the reply arrives. m_showsResults decides which
 * of the two lists the table methods read, so it has to change together with a reload.
 */
#include "forum/KIVSearchWithTypesViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "forum/ForumForms.h"
#include "forum/ForumPaging.h"
#include "forum/ForumScreenParts.h"
#include "forum/ForumStyle.h"
#include "forum/KIVForumTableViewCell.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/IMSearchBar.h"

namespace {
// Each kind of row has its own id, so a suggestion cell is never dequeued and cast to a post cell.
const QString kSuggestionCellId = QStringLiteral("forumSuggestion");
const QString kPostCellId = QStringLiteral("forumPost");
} // namespace

KIVSearchWithTypesViewController::KIVSearchWithTypesViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVSearchWithTypesViewController::viewDidLoad()
{
    ForumStyle::setUpScreen(this, QStringLiteral("搜索"));

    m_tableView = ForumStyle::makeTable(this, this, this);
    // The request is built from the current type and keywords whenever the loader asks for one, so
    // both must be set before refresh or loadMore. Building it also marks the coming reply as
    // wanted.
    m_loader = ForumPaging::makeLoader(
        [this] {
            m_resultsWanted = true;
            return ForumPaging::Request{&HttpUtil::searchForum, ForumForms::search(m_searchTypeFlag, m_keyWords)};
        },
        ForumForms::kListPageSize, [this](PagedListLoader::Mode mode, const QJsonObject &reply) { return applyPage(mode, reply); },
        m_tableView);

    m_searchBar = ForumScreenParts::searchHeader(m_tableView);
    QPointer<KIVSearchWithTypesViewController> self(this);
    // m_settingText is true while cancelButtonClicked empties the bar, so that change is not taken
    // for typing.
    m_searchBar->onTextChanged = [self](const QString &text) {
        if (self && !self->m_settingText)
            self->textDidChange(text);
    };
    m_searchBar->onSearchButtonClicked = [self] {
        if (self)
            self->searchButtonClicked();
    };
    m_searchBar->onCancelButtonClicked = [self] {
        if (self)
            self->cancelButtonClicked();
    };
    m_tableView->show();
}

void KIVSearchWithTypesViewController::viewDidAppear(bool)
{
    m_searchBar->textField()->setFocus();
}

// Typing "tea" gives two sections, topic first and user second. didSelectRow relies on that order.
void KIVSearchWithTypesViewController::textDidChange(const QString &text)
{
    m_stepFlag = 0;
    m_keyWords = text;
    // A search still on its way must not turn these rows into posts.
    m_resultsWanted = false;
    m_showsResults = false;
    m_suggestions = {QStringLiteral("搜主题: ") + text, QStringLiteral("搜用户: ") + text};
    m_tableView->setLoadMoreFooterHidden(true);
    m_tableView->reloadData();
}

// The search key always means a topic search, whatever type was chosen last. The text is read from
// the bar again, since m_keyWords keeps its old value after a cancel.
void KIVSearchWithTypesViewController::searchButtonClicked()
{
    m_stepFlag = 1;
    m_keyWords = m_searchBar->text();
    m_searchBar->setShowsCancelButton(false);
    m_searchTypeFlag = kSearchTopic;
    netRequestSearchForum(PagedListLoader::Refresh);
    m_searchBar->textField()->clearFocus();
}

// Only the bar is cleared. The rows and m_keyWords stay, so results on screen can still load
// further pages for the same search.
void KIVSearchWithTypesViewController::cancelButtonClicked()
{
    m_searchBar->setShowsCancelButton(false);
    m_settingText = true;
    m_searchBar->setText(QString());
    m_settingText = false;
    m_searchBar->textField()->clearFocus();
}

void KIVSearchWithTypesViewController::loadMoreData()
{
    // Suggestions have no further pages, so the footer's loading state is ended without a request.
    if (!m_showsResults) {
        m_tableView->endLoadingMore();
        return;
    }
    netRequestSearchForum(PagedListLoader::LoadMore);
}

void KIVSearchWithTypesViewController::netRequestSearchForum(PagedListLoader::Mode mode)
{
    m_stepFlag = 1;
    if (mode == PagedListLoader::Refresh)
        m_loader->refresh();
    else
        m_loader->loadMore();
}

PagedListLoader::Loaded KIVSearchWithTypesViewController::applyPage(PagedListLoader::Mode mode, const QJsonObject &reply)
{
    // The text was edited after this search was sent. The rows stay as they are, and the loader
    // gets the unchanged count with no total.
    if (!m_resultsWanted)
        return {m_results.size(), std::nullopt};
    const auto page = UtilBsn::sharedUtilBsn().searchForumWithResponseObject(reply);
    const QList<Forum4List> rows = ForumPaging::rowsOf(page);
    // A refresh replaces the posts, while load-more appends to them: 5 posts and a further page of
    // 5 make 10.
    if (mode == PagedListLoader::Refresh)
        m_results = rows;
    else
        m_results += rows;
    m_showsResults = true;
    // The footer is added with the first page of posts and afterwards only hidden or shown, so it
    // is not added twice.
    if (!m_tableView->hasLoadMoreFooter()) {
        QPointer<KIVSearchWithTypesViewController> self(this);
        m_tableView->addLoadMoreFooter([self] {
            if (self)
                self->loadMoreData();
        });
    }
    m_tableView->setLoadMoreFooterHidden(false);
    m_tableView->reloadData();
    return {m_results.size(), page ? page->total : 0};
}

// Each entry is a section with one row, which is why the table methods index by section and not by
// row. Before the first edit there are no sections.
int KIVSearchWithTypesViewController::numberOfSections(TableView *)
{
    return int(m_showsResults ? m_results.size() : m_suggestions.size());
}

TableViewCell *KIVSearchWithTypesViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (!m_showsResults) {
        TableViewCell *cell = table->dequeueReusableCell(kSuggestionCellId);
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, kSuggestionCellId);
            // The label contains typed text, and plain format shows input such as "<b>" literally
            // instead of as markup.
            cell->textLabel()->setTextFormat(Qt::PlainText);
            cell->textLabel()->setFont(ForumStyle::systemFont(16));
            ForumStyle::setTextColour(cell->textLabel(), ForumStyle::kMainText);
        }
        // value() returns an empty string for a section out of range, where at() would assert.
        cell->textLabel()->setText(m_suggestions.value(indexPath.section));
        return cell;
    }
    auto *cell = static_cast<KIVForumTableViewCell *>(table->dequeueReusableCell(kPostCellId));
    if (!cell)
        cell = new KIVForumTableViewCell(kPostCellId);
    if (indexPath.section >= 0 && indexPath.section < m_results.size())
        cell->fillWithForum(m_results.at(indexPath.section));
    return cell;
}

void KIVSearchWithTypesViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    const int section = indexPath.section;
    if (m_showsResults) {
        if (section >= 0 && section < m_results.size())
            ScreenRegistry::push(this, QStringLiteral("KIVBBSDetailViewController"),
                                 {{QStringLiteral("forumId"), m_results.at(section).lId}, {QStringLiteral("operationFlag"), 0}});
    } else if (section == 0 || section == 1) {
        // Section 0 searches topics and section 1 users. With "tea" typed, choosing section 1
        // requests type 4 with that keyword, and the suggestions stay until the first page
        // arrives.
        m_searchTypeFlag = section == 0 ? kSearchTopic : kSearchUser;
        netRequestSearchForum(PagedListLoader::Refresh);
    }
    table->deselectRow(indexPath, true);
}

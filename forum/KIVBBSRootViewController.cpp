/*
 * Shows a refreshable, paged list that holds either forum posts or organisations. loadNewData(),
 * loadMoreData() and searchButtonClicked() go through request(), which notes the wanted kind of
 * row and starts m_loader; the loader builds its query with the first callback from viewDidLoad()
 * and hands the reply to applyPage(). That fills m_dataArray or m_orgArray and sets m_shownFlag,
 * which the table callbacks read to choose the array, the cell and the tap action. viewDidLoad()
 * has to run before any of these, since it makes the table and the loader.
 */
#include "forum/KIVBBSRootViewController.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "forum/ForumForms.h"
#include "forum/ForumPaging.h"
#include "forum/ForumScreenParts.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "forum/KIVForumTableViewCell.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/IMSearchBar.h"

namespace {
// cellForRow() casts a reused cell by its id alone, so the two ids must differ and each must stay
// tied to one cell class.
const QString kPostCellId = QStringLiteral("forumPost");
const QString kOrgCellId = QStringLiteral("forumOrg");
} // namespace

KIVBBSRootViewController::KIVBBSRootViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVBBSRootViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    // The title is read here, so the opener has to set it before the view loads.
    ForumStyle::setUpScreen(this, m_forumTitle);
    m_dataArray.clear();
    m_menuItemFlag = 0;
    m_keyWords.clear();

    ForumScreenParts::addComposeButton(this);

    m_tableView = ForumStyle::makeTable(this, this, this);
    m_loader = ForumPaging::makeLoader(
        [this] {
            // Noted while the query is built: applyPage() then parses the reply as the kind this
            // query asked for, even if m_listOrgs has been set anew in the meantime.
            m_sentOrgs = m_listOrgs;
            if (m_listOrgs)
                return ForumPaging::Request{&HttpUtil::searchOrg, ForumForms::pageQuery(m_keyWords)};
            // m_operationFlag and m_filterId are read for each post query, so a changed value
            // counts from the next one on.
            return ForumPaging::Request{m_operationFlag == 1 ? &HttpUtil::searchFollowForum : &HttpUtil::searchForum,
                                        ForumForms::postList(m_filterId, m_keyWords)};
        },
        ForumForms::kListPageSize, [this](PagedListLoader::Mode mode, const QJsonObject &reply) { return applyPage(mode, reply); },
        m_tableView);
    ForumPaging::attachControls(m_tableView, this);
    auto *header = new QWidget;
    header->resize(W, 0);
    m_tableView->setTableHeaderView(header);
    m_tableView->show();
    buildHiddenSearch();
    // The first page loads as soon as the list is on screen.
    m_tableView->beginRefreshing();
}

void KIVBBSRootViewController::buildHiddenSearch()
{
    const int W = PhoneScreen::width();
    // Built as the list has them, but placed nowhere: nothing on screen reaches them.
    m_searchBar = new IMSearchBar;
    m_searchBar->setParent(this);
    m_searchBar->hide();
    m_searchBar->resize(W, 44);
    ForumScreenParts::setUpSearchBar(m_searchBar);
    // The guarded pointer turns null when the screen is destroyed, so a late callback does
    // nothing.
    QPointer<KIVBBSRootViewController> self(this);
    m_searchBar->onSearchButtonClicked = [self] {
        if (self)
            self->searchButtonClicked();
    };
    m_filterBtn = new QWidget(this);
    m_filterBtn->hide();
    m_filterBtn->resize(50, 30);
    m_filterLabel = ForumStyle::label(m_filterBtn, {10, 3, 40, 40}, Qt::darkGray, ForumStyle::systemFont(14));
    m_filterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_filterLabel->setText(QStringLiteral("主题"));
    auto *triangle = new ImageView(m_filterBtn);
    triangle->setGeometry(50, 20, 10, 10);
    triangle->setImage(ForumStyle::image(QStringLiteral("icon_forum_down_tri")));
    // A plain QWidget has no clicked signal; eventFilter() makes a tap out of its mouse events.
    m_filterBtn->installEventFilter(this);
}

bool KIVBBSRootViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The press is swallowed and the tap is acted on at the release, so one tap opens one menu.
    if (watched == m_filterBtn && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == m_filterBtn && event->type() == QEvent::MouseButtonRelease) {
        filterBtnClicked();
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void KIVBBSRootViewController::filterBtnClicked()
{
    qDebug() << "filterBtnClicked";
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this function. It deletes itself on
    // closing, or goes with the screen as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &title : {QStringLiteral("主题"), QStringLiteral("公司")})
        menu->addAction(title, this, [this, title] { pushMenuItem(title); });
    menu->popup(mapToGlobal(QPoint(0, 30)));
}

void KIVBBSRootViewController::loadNewData()
{
    request(PagedListLoader::Refresh, false);
}

// The next page continues the kind of row on screen (m_shownFlag), not the kind chosen in the
// filter (m_menuItemFlag).
void KIVBBSRootViewController::loadMoreData()
{
    request(PagedListLoader::LoadMore, m_shownFlag == 1);
}

// Sets the kind that searchButtonClicked() will ask for. An unknown title leaves the flag, the
// label and the list as they were.
void KIVBBSRootViewController::pushMenuItem(const QString &title)
{
    if (title == QStringLiteral("主题"))
        m_menuItemFlag = 0;
    else if (title == QStringLiteral("公司"))
        m_menuItemFlag = 1;
    else
        return;
    m_filterLabel->setText(title);
    m_tableView->beginRefreshing();
}

void KIVBBSRootViewController::searchButtonClicked()
{
    m_keyWords = m_searchBar->text();
    // The keyword is cleared again below, so it reaches only a query that is built during this
    // call.
    request(PagedListLoader::Refresh, m_menuItemFlag == 1);
    m_searchBar->setShowsCancelButton(false);
    // The visible list always asks without a keyword.
    m_keyWords.clear();
    m_searchBar->textField()->clearFocus();
}

void KIVBBSRootViewController::request(PagedListLoader::Mode mode, bool listOrgs)
{
    // No post query exists for a flag other than 0 or 1, say 2. As no reply will come to stop
    // them, both table indicators are ended here. Organisation searches don't depend on the flag
    // and pass.
    if (m_operationFlag != 0 && m_operationFlag != 1 && !listOrgs) {
        m_tableView->endRefreshing();
        m_tableView->endLoadingMore();
        return;
    }
    // Must be set before the loader starts, because the query callback reads it.
    m_listOrgs = listOrgs;
    if (mode == PagedListLoader::Refresh)
        m_loader->refresh();
    else
        m_loader->loadMore();
}

// Merges one reply into the array of its kind. A load-more of the kind already shown is appended:
// 5 posts plus 5 new ones give 10 rows. If the kind changes, the mode becomes a refresh, so 5
// organisations arriving over 10 posts leave m_orgArray with just those 5.
PagedListLoader::Loaded KIVBBSRootViewController::applyPage(PagedListLoader::Mode mode, const QJsonObject &reply)
{
    const bool orgs = m_sentOrgs;
    // Rows of the other kind never mix with these.
    const PagedListLoader::Mode merge = orgs == (m_shownFlag == 1) ? mode : PagedListLoader::Refresh;
    qint64 rows = 0;
    qint64 total = 0;
    if (orgs) {
        const auto page = UtilBsn::sharedUtilBsn().searchOrgWithResponseObject(reply);
        const QList<EnterpriseDigest> list = ForumPaging::rowsOf(page);
        m_orgArray = merge == PagedListLoader::Refresh ? list : m_orgArray + list;
        // The loader is told the number of rows held after the merge, not the size of this page.
        rows = m_orgArray.size();
        total = page ? page->total : 0;
    } else {
        const auto page = UtilBsn::sharedUtilBsn().searchForumWithResponseObject(reply);
        const QList<Forum4List> list = ForumPaging::rowsOf(page);
        m_dataArray = merge == PagedListLoader::Refresh ? list : m_dataArray + list;
        rows = m_dataArray.size();
        total = page ? page->total : 0;
    }
    // Set before reloadData(), since row count, row height and cell type all depend on it.
    m_shownFlag = orgs ? 1 : 0;
    m_tableView->reloadData();
    return {rows, total};
}

void KIVBBSRootViewController::rightBBiClicked()
{
    ForumScreenParts::presentComposer(this);
}

int KIVBBSRootViewController::numberOfRows(TableView *, int)
{
    return int(m_shownFlag == 1 ? m_orgArray.size() : m_dataArray.size());
}

TableViewCell *KIVBBSRootViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (m_shownFlag == 1) {
        auto *cell = static_cast<KIVExhibitionTableViewCell01 *>(table->dequeueReusableCell(kOrgCellId));
        if (!cell)
            cell = new KIVExhibitionTableViewCell01(kOrgCellId);
        // A row outside the array leaves the cell unfilled instead of reading past the end.
        if (indexPath.row >= 0 && indexPath.row < m_orgArray.size()) {
            const EnterpriseDigest &org = m_orgArray.at(indexPath.row);
            // Names come from the server; as plain text, any markup in them is shown literally.
            cell->titleLabel()->setTextFormat(Qt::PlainText);
            cell->titleLabel()->setText(org.name);
            const QImage placeholder = ForumStyle::image(QStringLiteral("icon_image_default"));
            // A reused cell may still hold another row's logo, so the placeholder goes in first
            // and stays if this row has no picture address.
            cell->imageView()->setImage(placeholder);
            const QString url = ForumText::pictureUrl(org.logo);
            if (!url.isEmpty())
                cell->imageView()->setImageWithUrl(url, placeholder);
        }
        return cell;
    }
    auto *cell = static_cast<KIVForumTableViewCell *>(table->dequeueReusableCell(kPostCellId));
    if (!cell)
        cell = new KIVForumTableViewCell(kPostCellId);
    if (indexPath.row >= 0 && indexPath.row < m_dataArray.size())
        cell->fillWithForum(m_dataArray.at(indexPath.row));
    return cell;
}

void KIVBBSRootViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Only posts open a detail screen. A tap on an organisation just loses its highlight, as the
    // deselect below runs in either case.
    if (m_shownFlag == 0 && indexPath.row >= 0 && indexPath.row < m_dataArray.size())
        ScreenRegistry::push(this, QStringLiteral("KIVBBSDetailViewController"),
                             {{QStringLiteral("forumId"), m_dataArray.at(indexPath.row).lId},
                              {QStringLiteral("operationFlag"), 0}});
    table->deselectRow(indexPath, true);
}

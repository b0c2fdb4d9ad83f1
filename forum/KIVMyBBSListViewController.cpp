/*
 * Lists one user's posts page by page and lets the logged-in user delete from their own list.
 * viewDidLoad settles whose list it is, then builds the table, the loader and the search header
 * before it starts the first refresh. Refresh and load-more both go through m_loader, whose
 * replies reach applyPage, which merges them into m_dataArray and redraws the table. Display,
 * deletion and selection all index m_dataArray by row, so the list and the table must change
 * together.
 */
#include "forum/KIVMyBBSListViewController.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginUser.h"
#include "core/net/ReplyEnvelope.h"
#include "forum/ForumForms.h"
#include "forum/ForumPaging.h"
#include "forum/ForumScreenParts.h"
#include "forum/ForumStyle.h"
#include "forum/KIVForumTableViewCell.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/IMSearchBar.h"

namespace {
const QString kCellId = QStringLiteral("cell");
}

KIVMyBBSListViewController::KIVMyBBSListViewController(QWidget *parent)
    : ViewController(parent)
{
}

// With login id 7, the user ids 0 and 7 are own and 9 is not. A login id of 0 or less owns
// nothing, even when userId is 0 as well.
bool KIVMyBBSListViewController::isOwnList(qint64 userId)
{
    const qint64 login = LoginUser::id();
    return login > 0 && (userId == 0 || userId == login);
}

qint64 KIVMyBBSListViewController::listedUser(qint64 userId)
{
    return userId == 0 ? LoginUser::id() : userId;
}

void KIVMyBBSListViewController::viewDidLoad()
{
    // Decided once, so setUserId has to be called before the view loads: a later call changes
    // neither m_own nor the user captured for the requests below.
    m_own = isOwnList(m_userId);
    ForumStyle::setUpScreen(this, m_own ? QStringLiteral("我的论坛") : QStringLiteral("发布的论坛"));
    if (m_own)
        ForumScreenParts::addComposeButton(this);

    m_tableView = ForumStyle::makeTable(this, this, this);
    const qint64 listed = listedUser(m_userId);
    m_loader = ForumPaging::makeLoader(
        [listed] { return ForumPaging::Request{&HttpUtil::searchForum, ForumForms::userPosts(listed)}; },
        ForumForms::kListPageSize, [this](PagedListLoader::Mode mode, const QJsonObject &reply) { return applyPage(mode, reply); },
        m_tableView);
    // loadNewData and loadMoreData use m_loader without a null check, so the loader is made before
    // the controls and the first refresh.
    ForumPaging::attachControls(m_tableView, this);
    buildSearchHeader();
    m_tableView->show();
    m_tableView->beginRefreshing();
}

void KIVMyBBSListViewController::buildSearchHeader()
{
    m_searchBar = ForumScreenParts::searchHeader(m_tableView);
    // The search bar keeps this handler, so it holds a guarded pointer, which becomes null once
    // the screen is destroyed.
    QPointer<KIVMyBBSListViewController> self(this);
    // The search only keeps its text: the list always shows all of the user's posts.
    m_searchBar->onSearchButtonClicked = [self] {
        if (!self)
            return;
        self->m_keyWords = self->m_searchBar->text();
        self->m_searchBar->setShowsCancelButton(false);
        self->m_searchBar->textField()->clearFocus();
    };
}

void KIVMyBBSListViewController::loadNewData()
{
    m_loader->refresh();
}

void KIVMyBBSListViewController::loadMoreData()
{
    m_loader->loadMore();
}

PagedListLoader::Loaded KIVMyBBSListViewController::applyPage(PagedListLoader::Mode mode, const QJsonObject &reply)
{
    // m_dataArray is updated before the reload because numberOfRows and cellForRow read from it.
    const PagedListLoader::Loaded loaded =
        ForumPaging::merge(m_dataArray, mode, UtilBsn::sharedUtilBsn().searchForumWithResponseObject(reply));
    m_tableView->reloadData();
    return loaded;
}

void KIVMyBBSListViewController::rightBBiClicked()
{
    ForumScreenParts::presentComposer(this);
}

TableViewCell *KIVMyBBSListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<KIVForumTableViewCell *>(table->dequeueReusableCell(kCellId));
    if (!cell)
        cell = new KIVForumTableViewCell(kCellId);
    if (indexPath.row >= 0 && indexPath.row < m_dataArray.size())
        cell->fillWithForum(m_dataArray.at(indexPath.row));
    return cell;
}

void KIVMyBBSListViewController::commitEditingStyle(TableView *, CellEditingStyle style, const IndexPath &indexPath)
{
    if (style == CellEditingStyle::Delete)
        deleteRow(indexPath.row);
}

void KIVMyBBSListViewController::deleteRow(int row)
{
    // This method is public, so it repeats the ownership test that canEditRow makes for the swipe.
    if (!m_own || row < 0 || row >= m_dataArray.size())
        return;
    // The row goes at once; a refused delete only tells the user.
    const int id = m_dataArray.takeAt(row).lId;
    // The record has already left m_dataArray, so numberOfRows agrees with the table when the row
    // goes. The request below uses the saved id, as the row number now belongs to the next post.
    m_tableView->deleteRows({{0, row}});
    HttpUtil::sharedManager().delForum(
        ForumForms::byId(id),
        [](HttpOperation *, const QJsonObject &reply) {
            qDebug() << "delForum response =" << reply;
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess)
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVMyBBSListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.row >= 0 && indexPath.row < m_dataArray.size())
        ScreenRegistry::push(this, QStringLiteral("KIVBBSDetailViewController"),
                             {{QStringLiteral("forumId"), m_dataArray.at(indexPath.row).lId},
                              {QStringLiteral("operationFlag"), 1},
                              {QStringLiteral("isHideUserBtn"), m_isHideUserBtn}});
    table->deselectRow(indexPath, true);
}

/*
 * Shows one of three paged lists, chosen by the operation flag: flag 0 fills the post list, the
 * other flags fill the reply list. The paged loader sends the request and passes each answer to
 * applyPage, which merges it into the right list and reloads the table. Every record is a section
 * of its own with a single row, so the section number is the index into the list. Taps are passed
 * to the delegate, if one is set, except deletion, which goes to the server from here.
 */
#include "forum/KIVForumTableViewController.h"

#include <QDebug>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "forum/ForumForms.h"
#include "forum/ForumPaging.h"
#include "forum/ForumStyle.h"
#include "forum/KIVForumTableViewCell.h"
#include "forum/KIVForumTableViewControllerDelegate.h"
#include "forum/KIVMyForumReplyTableViewCell.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/PhoneScreen.h"

namespace {
const QString kPostCellId = QStringLiteral("cell");
const QString kReplyCellId = QStringLiteral("replyCell");

// Picks the request for the flag. Flag 0 and any unknown value both ask for the user's posts.
ForumPaging::Action actionOf(int operationFlag)
{
    switch (operationFlag) {
    case 1:
        return &HttpUtil::searchMyForumReply;
    case 2:
        return &HttpUtil::searchForumReply;
    default:
        return &HttpUtil::searchMyForum;
    }
}
} // namespace

KIVForumTableViewController::KIVForumTableViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVForumTableViewController::viewDidLoad()
{
    ForumStyle::setBackground(this, ForumStyle::kPageBackground);
    m_tableView = ForumStyle::makeTable(this, this, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 104);
    // The request is chosen once, when the view loads, while applyPage and the row methods read
    // the flag each time. The flag must therefore be set before loading and left alone afterwards,
    // or replies would be parsed as the wrong kind of record.
    const ForumPaging::Action action = actionOf(m_operationFlag);
    // The query is built anew for every request, whereas the action is captured by value and stays
    // fixed.
    m_loader = ForumPaging::makeLoader([action] { return ForumPaging::Request{action, ForumForms::pageQuery()}; },
                                       ForumForms::kListPageSize,
                                       [this](PagedListLoader::Mode mode, const QJsonObject &reply) { return applyPage(mode, reply); },
                                       m_tableView);
    ForumPaging::attachControls(m_tableView, this);
    m_tableView->show();
    // The first page is asked for as soon as the list exists.
    m_tableView->beginRefreshing();
}

void KIVForumTableViewController::loadNewData()
{
    m_loader->refresh();
}

void KIVForumTableViewController::loadMoreData()
{
    m_loader->loadMore();
}

void KIVForumTableViewController::reloadData()
{
    // The table exists only after viewDidLoad, so an earlier call does nothing.
    if (m_tableView)
        m_tableView->reloadData();
}

PagedListLoader::Loaded KIVForumTableViewController::applyPage(PagedListLoader::Mode mode, const QJsonObject &reply)
{
    // Only one of the two lists is ever filled for a given flag. The merge gets the mode as well
    // as the parsed records, and its result is handed back to the loader.
    const PagedListLoader::Loaded loaded =
        m_operationFlag == 0
            ? ForumPaging::merge(m_posts, mode, UtilBsn::sharedUtilBsn().searchForumWithResponseObject(reply))
            : ForumPaging::merge(m_replies, mode, UtilBsn::sharedUtilBsn().getForumReplyWithResponseObject(reply));
    m_tableView->reloadData();
    return loaded;
}

double KIVForumTableViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (m_operationFlag == 0)
        return 110;
    // A section outside the list gets a fixed height instead of reading past the end.
    if (indexPath.section < 0 || indexPath.section >= m_replies.size())
        return 140;
    // Reply rows vary in height with their content text, so the cell class computes the height
    // from the same text it will show.
    return KIVMyForumReplyTableViewCell::rowHeight(m_replies.at(indexPath.section).cont);
}

TableViewCell *KIVForumTableViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (m_operationFlag == 0) {
        // The static cast is valid because each reuse identifier is used for one cell class only;
        // sharing an identifier between the two classes would break it.
        auto *cell = static_cast<KIVForumTableViewCell *>(table->dequeueReusableCell(kPostCellId));
        if (!cell)
            cell = new KIVForumTableViewCell(kPostCellId);
        if (indexPath.section >= 0 && indexPath.section < m_posts.size())
            cell->fillWithForum(m_posts.at(indexPath.section));
        return cell;
    }
    auto *cell = static_cast<KIVMyForumReplyTableViewCell *>(table->dequeueReusableCell(kReplyCellId));
    if (!cell)
        cell = new KIVMyForumReplyTableViewCell(kReplyCellId);
    if (indexPath.section < 0 || indexPath.section >= m_replies.size())
        return cell;
    // Copied rather than referenced, because the blocks below keep the record and the list may be
    // merged or shortened before a tap arrives.
    const ForumReplyDetail reply = m_replies.at(indexPath.section);
    if (m_operationFlag == 1) {
        cell->fill(reply, reply.creator, reply.avatar, QStringLiteral("回复"));
    } else {
        // These rows are the user's own replies, so the name and avatar come from the stored login
        // data instead of the record.
        const UserDefaults &defaults = UserDefaults::standard();
        cell->fill(reply, defaults.value(SessionKeys::kLoginUserRealName).toString(),
                   defaults.value(SessionKeys::kLoginUserAvatar).toString(), QStringLiteral("删除"));
    }
    // The blocks hold the list weakly and the row's record.
    QPointer<KIVForumTableViewController> self(this);
    // All four blocks are assigned on every fill; a recycled cell would otherwise act on the reply
    // it showed before.
    cell->actionBtnClickedBlock = [self, reply] {
        if (self)
            self->rightClickAction(reply);
    };
    cell->nameBtnClickedBlock = [self, reply] {
        if (self)
            self->nameClickAction(reply);
    };
    cell->ownerClickedBlock = [self, reply] {
        if (self)
            self->subjectHighlightClickAction(reply);
    };
    cell->subjectClickedBlock = [self, reply] {
        qDebug() << "Tap2:" << reply.owner << " 主题";
        if (self)
            self->subjectUnhighlightClickAction(reply);
    };
    return cell;
}

void KIVForumTableViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Only post rows react to a tap on the row as a whole; reply rows report through their blocks.
    // The row is deselected in either case, so no highlight remains.
    if (m_operationFlag == 0 && m_delegate && indexPath.section >= 0 && indexPath.section < m_posts.size())
        m_delegate->tableViewSelected(m_posts.at(indexPath.section));
    table->deselectRow(indexPath, true);
}

void KIVForumTableViewController::didScroll(TableView *table)
{
    if (m_delegate)
        m_delegate->tableViewScrollViewDidScroll(table);
}

void KIVForumTableViewController::nameClickAction(const ForumReplyDetail &reply)
{
    if (m_delegate)
        m_delegate->pushToUserDetailWithEntireActionViewController(reply.creator_id);
}

void KIVForumTableViewController::subjectHighlightClickAction(const ForumReplyDetail &reply)
{
    // Opens the owner of the post, whereas nameClickAction opens the writer of the reply.
    if (m_delegate)
        m_delegate->pushToUserDetailWithEntireActionViewController(reply.owner_id);
}

void KIVForumTableViewController::subjectUnhighlightClickAction(const ForumReplyDetail &reply)
{
    if (m_delegate)
        m_delegate->pushToDetailViewController(reply);
}

void KIVForumTableViewController::rightClickAction(const ForumReplyDetail &reply)
{
    // With flag 0 neither branch applies and the call has no effect.
    if (m_operationFlag == 1) {
        if (m_delegate)
            m_delegate->presentWriteCommentsViewController(reply);
    } else if (m_operationFlag == 2) {
        netRequestDeleteForumReplyById(reply.lId);
    }
}

void KIVForumTableViewController::netRequestDeleteForumReplyById(int id)
{
    // The answer may arrive after the list is gone, so the callback holds it weakly and checks it
    // before touching any member.
    QPointer<KIVForumTableViewController> self(this);
    HttpUtil::sharedManager().delForumReply(
        ForumForms::byId(id),
        [self, id](HttpOperation *, const QJsonObject &reply) {
            qDebug() << "delForumReply response =" << reply;
            const int code = replyCode(reply);
            // A refused deletion shows the server's message and leaves the row in place. The alert
            // does not need the list, so it appears even if the list has been closed.
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            if (!self)
                return;
            // The row goes only after the server has confirmed, and it is found by id, not by
            // position. If reply 7 was at index 2 when tapped and a refresh moved it to index 4,
            // the right one is still removed.
            self->m_replies.removeIf([id](const ForumReplyDetail &r) { return r.lId == id; });
            self->m_tableView->reloadData();
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

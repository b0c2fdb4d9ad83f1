/*
 * Shows the pending applications held by the shared PendingApplyList and sends the user's answer
 * to the place each one came from. Card exchanges are read from the local table into that list and
 * accepted over HTTP, while friend and group applications are answered through the IM chat
 * manager. Table callbacks and button taps look rows up in the shared list, so the screen keeps no
 * copy of its own. An entry is taken out only after the service has reported success.
 */
#include "imcontacts/ApplyViewController.h"

#include <QDebug>

#include <algorithm>

#include "cards/CardStyle.h"
#include "chat/MiniUserCache.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/InvitationManager.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {

using Entry = PendingApplyList::Entry;

// Applicants' names and avatars, read once per applicant until the table changes (the list
// names every row on each reload).
std::optional<UserMini4List> cachedUser(const QString &username)
{
    // One cache serves every instance of the screen, since a function's static is built on the
    // first call and then kept.
    static MiniUserCache cache(TableStore::shared());
    return cache.row(username);
}

} // namespace

ApplyViewController::ApplyViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

ApplyViewController::~ApplyViewController()
{
    // The shared list outlives the screen, so its callback is taken back here.
    PendingApplyList::shared().onChanged = nullptr;
}

void ApplyViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.apply")));
    TableView *table = makeTable();
    table->setSeparatorsHidden(true);
    QPointer<ApplyViewController> self(this);
    // The callback is set before the first load, and the table already exists by then, so a change
    // reported from here on can be shown. The QPointer turns a call after the screen's end into a
    // no-op.
    PendingApplyList::shared().onChanged = [self] {
        if (self)
            self->reload();
    };
    loadLocalData();
}

void ApplyViewController::loadLocalData()
{
    // Every pending row, the last stored first.
    QList<ContactsPendingBean> rows = TableStore::shared().search<ContactsPendingBean>();
    // The search result is turned round, so rows 1, 2, 3 are listed as 3, 2, 1.
    std::reverse(rows.begin(), rows.end());
    QList<Entry> cards;
    for (const ContactsPendingBean &row : rows) {
        Entry card;
        card.style = PendingApplyList::kCardExchange;
        card.lId = row.lId;
        card.userId = row.user_id;
        card.name = row.name;
        card.avatar = row.avatar;
        card.text = row.memo;
        cards << card;
    }
    // The whole set is rebuilt from the table and handed over in one call, so calling
    // loadLocalData again after an accepted card is enough to bring the list up to date.
    PendingApplyList::shared().setCardEntries(cards);
    reload();
}

void ApplyViewController::reload()
{
    if (tableView())
        tableView()->reloadData();
}

QString ApplyViewController::entryName(const Entry &entry)
{
    if (entry.style == PendingApplyList::kCardExchange)
        return entry.name;
    // Only IM applications get this far. A cached user with an empty name counts as unknown, so
    // the row shows the IM user name rather than a blank title.
    const std::optional<UserMini4List> user = cachedUser(entry.applicant);
    return user && !user->name.isEmpty() ? user->name : entry.applicant;
}

TableViewCell *ApplyViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast relies on nothing but ApplyFriendCell being registered under this identifier in the
    // table.
    auto *cell = static_cast<ApplyFriendCell *>(table->dequeueReusableCell(QLatin1String(ApplyFriendCell::kReuseIdentifier)));
    if (!cell) {
        cell = new ApplyFriendCell;
        // Set only on creation, because a reused cell keeps its delegate. The index path changes
        // with each use and is set further down.
        cell->setDelegate(this);
    }
    const QList<Entry> entries = dataSource();
    // A row past the end of the list gets the cell back unfilled instead of reading outside the
    // entries.
    if (indexPath.row >= entries.size())
        return cell;
    const Entry &entry = entries.at(indexPath.row);
    QString avatar = entry.avatar;
    // IM entries take their avatar from the user cache. When the applicant is not cached, the
    // entry's own avatar value stays in use.
    if (entry.style != PendingApplyList::kCardExchange)
        if (const std::optional<UserMini4List> user = cachedUser(entry.applicant))
            avatar = user->avatar;
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    // The placeholder goes in first, because a reused cell still holds the previous applicant's
    // picture and an entry without an avatar would keep showing it.
    cell->headerImageView()->setImage(placeholder);
    if (!avatar.isEmpty())
        cell->headerImageView()->setImageWithUrl(CardStyle::imageUrl(avatar), placeholder);
    cell->setTitle(entryName(entry));
    cell->setMessage(entry.text);
    cell->setIndexPath(indexPath);
    return cell;
}

double ApplyViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    // An index outside the list yields a default entry with empty text, which gives the minimum
    // height of 60.
    return ApplyFriendCell::heightWithContent(dataSource().value(indexPath.row).text);
}

void ApplyViewController::applyCellAddFriendAtIndexPath(const IndexPath &indexPath)
{
    const QList<Entry> entries = dataSource();
    // The list can change between drawing the row and the tap, so the index is checked against the
    // current entries before use.
    if (indexPath.row < 0 || indexPath.row >= entries.size())
        return;
    const Entry entry = entries.at(indexPath.row);
    if (entry.style == PendingApplyList::kCardExchange)
        netRequestAddContact(entry);
    else
        answerApplication(entry, true);
}

void ApplyViewController::applyCellRefuseFriendAtIndexPath(const IndexPath &indexPath)
{
    const QList<Entry> entries = dataSource();
    if (indexPath.row < 0 || indexPath.row >= entries.size())
        return;
    const Entry entry = entries.at(indexPath.row);
    // A card exchange has no refusal on the back end: it stays until accepted.
    if (entry.style != PendingApplyList::kCardExchange)
        answerApplication(entry, false);
}

void ApplyViewController::netRequestAddContact(const Entry &entry)
{
    showHudInView(this, StringTable::text(QStringLiteral("sendingApply")));
    // The record to remove is the one accepted, whatever happens to the rows meanwhile.
    const int pendingId = entry.lId;
    // The reply handler updates the store and the shared list even when the screen has been closed
    // meanwhile. Only the final reload needs the screen, hence the guarded pointer.
    QPointer<ApplyViewController> self(this);
    HttpUtil::sharedManager().addContacts({{QStringLiteral("p.id"), QString::number(entry.userId)},
                                           {QStringLiteral("p.option"), 2}},
                                          [self, pendingId](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        // A refusal shows an alert and leaves the pending record in place, so the user can accept
        // it again later.
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        qDebug() << "netRequestAddContact";
        TableStore &store = TableStore::shared();
        if (std::optional<ContactsDetail> contact = UtilBsn::sharedUtilBsn().addContactsWithResponseObject(reply)) {
            contact->inviteFlag = 0;
            // The contact may already be stored, so an existing record is updated rather than
            // inserted a second time.
            if (store.exists(*contact))
                store.update(*contact);
            else
                store.insert(*contact);
        }
        // Only the id is filled in, since the record is looked up and removed and its other fields
        // are not needed here.
        ContactsPendingBean pending;
        pending.lId = pendingId;
        if (store.exists(pending))
            store.remove(pending);
        // The entry leaves the shared list even with the screen closed. An open screen then
        // rebuilds its cards from the table, which no longer holds the record.
        PendingApplyList::shared().removeCardEntry(pendingId);
        if (self)
            self->loadLocalData();
    });
    hideHud();
}

void ApplyViewController::answerApplication(const Entry &entry, bool accept)
{
    ImChatManager &chat = ImClient::shared().chatManager();
    QPointer<ApplyViewController> self(this);
    // The entry is captured by value, because the answer can arrive after the caller's copy is
    // gone.
    auto done = [self, entry](const ImError &error) {
        if (error) {
            if (self)
                self->showHint(error.description);
            return;
        }
        // Both removals run whether or not the screen still exists, so an answered application
        // does not stay listed or stored. The table is not reloaded from here; that is left to the
        // onChanged callback set in viewDidLoad.
        PendingApplyList::shared().removeApplication(entry);
        InvitationManager::sharedInstance().removeInvitation(ApplyEntity::fromPending(entry), entry.receiver);
    };
    // A friend request is identified by the applicant alone. The remaining styles are group
    // applications, and those need the group id as well.
    if (entry.style == PendingApplyList::kFriend) {
        if (accept)
            chat.acceptBuddyRequest(entry.applicant, done);
        else
            chat.rejectBuddyRequest(entry.applicant, QString(), done);
    } else if (accept) {
        chat.acceptJoinApplication(entry.groupId, entry.applicant, done);
    } else {
        chat.rejectJoinApplication(entry.groupId, entry.applicant, QString(), done);
    }
}

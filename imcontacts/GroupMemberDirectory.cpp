/*
 * Turns an IM user name into the caption and avatar of a member tile, using the user defaults for
 * the logged-in user and the local tables for others. entryFor tests for the own user first, then
 * needs a numeric id, takes the name cache row and lets a contacts row override it. The contacts
 * hash and the name cache are function statics, shared by all callers and kept between calls.
 */
#include "imcontacts/GroupMemberDirectory.h"

#include <QHash>

#include "chat/MiniUserCache.h"
#include "core/model/TableRecords.h"
#include "core/net/LoginUser.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "core/util/AppConfig.h"
#include "core/util/RelativeUrl.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/UserDefaults.h"

namespace {

// A user id of the back end in decimal, or nothing.
std::optional<int> userIdOf(const QString &username)
{
    // "42" gives 42; "", "abc", "0", "-3" and a number too large for an int give nothing.
    bool ok = false;
    const int id = username.toInt(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

QString avatarUrl(const QString &path)
{
    return RelativeUrl::resolve(AppConfig::baseUrl(), path);
}

// The contacts rows by user id (the first of each), read once for a whole grid of tiles and
// again only after the table changed.
struct MemberContactsByUser
{
    // Unset until the first read, so it differs from whatever version the store reports and forces
    // that read.
    std::optional<quint64> version;
    QHash<int, ContactsDetail> rows;
};

const QHash<int, ContactsDetail> &memberContactsByUser()
{
    static MemberContactsByUser cache;
    TableStore &store = TableStore::shared();
    // Taken before the rows are read: a change arriving during the read leaves the older number
    // stored, and the next call reads again.
    const quint64 version = store.version<ContactsDetail>();
    if (cache.version != version) {
        cache.rows.clear();
        // QHash::insert replaces an existing value, so the contains check is what keeps the first
        // row of a user.
        for (const ContactsDetail &row : store.search<ContactsDetail>())
            if (!cache.rows.contains(row.user_id))
                cache.rows.insert(row.user_id, row);
        cache.version = version;
    }
    // The reference points into the static cache, and a later call may clear and refill it; use it
    // at once and do not keep it.
    return cache.rows;
}

std::optional<UserMini4List> memberMiniUser(const QString &username)
{
    static MiniUserCache cache(TableStore::shared());
    return cache.row(username);
}

} // namespace

QString GroupMemberDirectory::loginUsername()
{
    return ImClient::shared().chatManager().loginInfo().value(QStringLiteral("username")).toString();
}

bool GroupMemberDirectory::isOwnUser(const QString &username)
{
    // Without login information loginUsername() is empty too, and an empty name would pass as the
    // own user.
    if (username.isEmpty())
        return false;
    if (username == loginUsername())
        return true;
    // The names may differ as text and still mean the same id: "042" parses to 42 and matches
    // login user 42.
    const std::optional<int> id = userIdOf(username);
    return id && LoginUser::isLoginUser(*id);
}

std::optional<ContactsDetail> GroupMemberDirectory::contactFor(const QString &username)
{
    const std::optional<int> id = userIdOf(username);
    if (!id)
        return std::nullopt;
    // Asks the table directly and not the cached hash, as only one user is wanted.
    const QList<ContactsDetail> rows =
        TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), *id), {}, 0, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

GroupMemberDirectory::Entry GroupMemberDirectory::entryFor(const QString &username)
{
    Entry entry;
    if (isOwnUser(username)) {
        const UserDefaults &defaults = UserDefaults::standard();
        entry.caption = defaults.value(SessionKeys::kLoginUserRealName).toString();
        entry.avatarUrl = avatarUrl(defaults.value(SessionKeys::kLoginUserAvatar).toString());
        return entry;
    }
    const std::optional<int> id = userIdOf(username);
    // A name that is no user id keeps an empty caption and avatar; the caller gets no other sign
    // of it.
    if (!id)
        return entry;
    if (const std::optional<UserMini4List> cached = memberMiniUser(username)) {
        entry.caption = cached->name;
        entry.avatarUrl = avatarUrl(cached->avatar);
    }
    // The contacts row wins over the cache values set above; a row with neither usercard nor card
    // leaves them as they are.
    const QHash<int, ContactsDetail> &contacts = memberContactsByUser();
    if (const auto contact = contacts.constFind(*id); contact != contacts.constEnd()) {
        if (contact->usercard) {
            entry.caption = contact->usercard->name;
            entry.avatarUrl = avatarUrl(contact->usercard->avatar);
        } else if (contact->card) {
            entry.caption = contact->card->profile ? contact->card->profile->name : QString();
            entry.avatarUrl = avatarUrl(contact->card->pic);
        }
    }
    return entry;
}

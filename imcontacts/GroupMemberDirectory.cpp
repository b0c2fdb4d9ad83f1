#include "imcontacts/GroupMemberDirectory.h"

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

} // namespace

QString GroupMemberDirectory::loginUsername()
{
    return ImClient::shared().chatManager().loginInfo().value(QStringLiteral("username")).toString();
}

bool GroupMemberDirectory::isOwnUser(const QString &username)
{
    if (username.isEmpty())
        return false;
    if (username == loginUsername())
        return true;
    const std::optional<int> id = userIdOf(username);
    return id && LoginUser::isLoginUser(*id);
}

std::optional<ContactsDetail> GroupMemberDirectory::contactFor(const QString &username)
{
    const std::optional<int> id = userIdOf(username);
    if (!id)
        return std::nullopt;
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
    if (!id)
        return entry;
    const QList<UserMini4List> cached =
        TableStore::shared().search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), *id), {}, 0, 1);
    if (!cached.isEmpty()) {
        entry.caption = cached.first().name;
        entry.avatarUrl = avatarUrl(cached.first().avatar);
    }
    if (const std::optional<ContactsDetail> contact = contactFor(username)) {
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

/*
 * Turns conversations into the plain strings that rows, chat titles and the search work with. A
 * name starts from the mini-user table, looked up by the chatter read as a number, and may then be
 * replaced by a customer service, robot or group name. The functions keep no state between calls;
 * listRow alone writes something back, the group data it caches through the manager. A search
 * takes two steps: searchTexts gives the texts to match, and searchResults maps the matched ones
 * back to conversations, so both must be given the same list and users.
 */
#include "chat/ChatListRows.h"

#include <QSet>

#include <algorithm>

#include "baas/UserProfileManager.h"
#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotManager.h"
#include "core/store/TableStore.h"
#include "core/util/AppConfig.h"
#include "core/util/NSDateCategory.h"
#include "core/util/RelativeUrl.h"
#include "im/ImChatManager.h"
#include "platform/widgets/StringTable.h"

namespace {

// Returns a copy, so the result stays valid when the list passed in is a temporary, as it is free
// to be in listRow.
std::optional<ImGroup> groupWithId(const QList<ImGroup> &groups, const QString &groupId)
{
    for (const ImGroup &group : groups) {
        if (group.groupId == groupId)
            return group;
    }
    return std::nullopt;
}

// A conversation without a message counts as time 0, which puts it after those with a positive
// timestamp.
qint64 latestTime(const ImConversation &conversation)
{
    return conversation.latestMessage ? conversation.latestMessage->timestamp : 0;
}

bool isGroupLike(const ImConversation &conversation)
{
    return conversation.type == ImConversationType::GroupChat || conversation.type == ImConversationType::ChatRoom;
}

QString avatarUrl(const QString &path)
{
    return RelativeUrl::resolve(AppConfig::baseUrl(), path);
}

// The partner's mini-user name (else the chatter) and avatar path.
struct Partner
{
    QString name;
    QString avatarPath;
};
// The chatter is the fallback for a missing row only: a row that is found supplies its name even
// if that name is empty. Without a row the avatar path is empty.
Partner partnerOf(const ImConversation &conversation, const MiniUsers &users)
{
    if (const auto user = users.forChatter(conversation.chatter))
        return {user->name, user->avatar};
    return {conversation.chatter, {}};
}

} // namespace

MiniUsers MiniUsers::load(TableStore &store)
{
    return MiniUsers(store.search<UserMini4List>());
}

MiniUsers MiniUsers::loadFor(TableStore &store, const QString &chatter)
{
    bool ok = false;
    const int id = chatter.toInt(&ok, 10);
    // A chatter that is not a decimal int, such as "abc", cannot match an id, so the table is not
    // read at all.
    if (!ok)
        return MiniUsers();
    return MiniUsers(store.search<UserMini4List>(TableCondition::where(QStringLiteral("lId"), id)));
}

MiniUsers::MiniUsers(const QList<UserMini4List> &rows)
    : m_rows(rows)
{
    // m_rows keeps rows that share an id, while insert replaces the earlier one in the hash.
    for (const UserMini4List &row : rows)
        m_byId.insert(row.lId, row);
}

std::optional<UserMini4List> MiniUsers::forChatter(const QString &chatter) const
{
    bool ok = false;
    const int id = chatter.toInt(&ok, 10);
    // The ok test has to come first: toInt returns 0 on failure, so without it a chatter such as
    // "abc" would find a row whose id is 0.
    if (!ok || !m_byId.contains(id))
        return std::nullopt;
    return m_byId.value(id);
}

QList<ImConversation> ChatListRows::loadDataSource(const QList<ImConversation> &conversations)
{
    QList<ImConversation> sorted = conversations;
    // The comparison is strict, as the sort requires, and the sort is stable, so equal times keep
    // their incoming order. Times 5, none, 9, none come out as 9, 5, none, none.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ImConversation &a, const ImConversation &b) {
        return latestTime(a) > latestTime(b);
    });
    return sorted;
}

ChatListRows::Row ChatListRows::listRow(const ImConversation &conversation, const MiniUsers &users,
                                        ImChatManager &manager, RobotManager &robots)
{
    const Partner partner = partnerOf(conversation, users);
    Row row;
    row.name = partner.name;
    // Decided by the chatter id, whatever the mini-user table holds. As the first branch it also
    // keeps the robot lookup from renaming this row. In the next branch, a name equal to the
    // chatter means that no other name was found in the table.
    if (conversation.chatter == customerService())
        row.name = customerServiceName();
    // A robot has no row among the people: it shows the nickname its chat is titled with.
    else if (conversation.type == ImConversationType::Chat && row.name == conversation.chatter
             && robots.isRobotWithUsername(conversation.chatter))
        row.name = robots.getRobotNickWithUsername(conversation.chatter);

    // One-to-one chats end here and so never touch the extension or the group list.
    if (conversation.type == ImConversationType::Chat) {
        row.imageURL = avatarUrl(partner.avatarPath);
        row.placeholderImage = conversation.chatter == customerService() ? QStringLiteral("icon_online_service")
                                                                         : QStringLiteral("icon_user_default");
        return row;
    }
    if (isGroupLike(conversation)) {
        const QVariantMap &ext = conversation.ext;
        // Both keys must be present for the cached subject to be used. With one of them missing,
        // the group list is searched and both are written, so later calls given the updated
        // extension skip that search.
        if (ext.contains(ConversationExtKeys::groupSubject()) && ext.contains(ConversationExtKeys::isPublic())) {
            row.name = ext.value(ConversationExtKeys::groupSubject()).toString();
        } else if (const auto group = groupWithId(manager.groupList(), conversation.chatter)) {
            row.name = group->subject;
            // The conversation is const, so its extension is copied, extended and handed to the
            // manager. Copying first keeps the other entries that the extension already holds.
            QVariantMap cached = ext;
            cached.insert(ConversationExtKeys::groupSubject(), group->subject);
            cached.insert(ConversationExtKeys::isPublic(), group->isPublic);
            manager.setConversationExt(conversation.chatter, cached);
        }
        // Set whether or not the group was found. imageURL stays empty for groups, so this icon is
        // what the row shows.
        row.placeholderImage = QStringLiteral("icon_contacts_group");
    }
    return row;
}

ChatListRows::Row ChatListRows::searchRow(const ImConversation &conversation, const MiniUsers &users,
                                          const QList<ImGroup> &groups)
{
    const Partner partner = partnerOf(conversation, users);
    Row row;
    row.name = partner.name;
    // Unlike listRow, this path only reads: the group subject comes straight from the list passed
    // in, and nothing is cached.
    if (conversation.type == ImConversationType::Chat) {
        row.imageURL = avatarUrl(partner.avatarPath);
        row.placeholderImage = QStringLiteral("icon_user_default");
    } else if (const auto group = groupWithId(groups, conversation.chatter)) {
        row.name = group->subject;
        row.placeholderImage = QStringLiteral("icon_contacts_group");
    } else {
        row.placeholderImage = QStringLiteral("groupPublicHeader");
    }
    return row;
}

QString ChatListRows::openTitle(const ImConversation &conversation, const MiniUsers &users,
                                const QList<ImGroup> &groups)
{
    QString title = partnerOf(conversation, users).name;
    if (conversation.chatter == customerService())
        title = customerServiceName();
    if (conversation.type == ImConversationType::GroupChat) {
        const QVariant subject = conversation.ext.value(ConversationExtKeys::groupSubject());
        // A missing key gives an invalid QVariant, which fails the type test just as a value of
        // another type does. In those cases, and for an empty subject, the group list is asked; if
        // it has no match either, the partner name stays.
        if (subject.typeId() == QMetaType::QString && !subject.toString().isEmpty())
            title = subject.toString();
        else if (const auto group = groupWithId(groups, conversation.chatter))
            title = group->subject;
    }
    return title;
}

QString ChatListRows::subTitleMessageByConversation(const ImConversation &conversation, RobotManager &robots)
{
    // The emptiness test guards the last() call below, which must not be made on an empty list.
    if (!conversation.latestMessage || conversation.latestMessage->bodies.isEmpty())
        return {};
    const ImMessage &message = *conversation.latestMessage;
    const ImMessageBody &body = message.bodies.last();
    switch (body.type) {
    case ImBodyType::Text:
        // A robot menu arrives as a text body, so it has to be recognised before the plain text
        // conversion, which would show the raw text in place of the digest.
        if (robots.isRobotMenuMessage(message))
            return robots.getRobotMenuMessageDigest(message);
        return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body.text);
    case ImBodyType::Image:
        return StringTable::text(QStringLiteral("message.image1"));
    case ImBodyType::Video:
        return StringTable::text(QStringLiteral("message.video1"));
    case ImBodyType::Location:
        return StringTable::text(QStringLiteral("message.location1"));
    case ImBodyType::Voice:
        return StringTable::text(QStringLiteral("message.voice1"));
    default:
        return {};
    }
}

QString ChatListRows::lastMessageTimeByConversation(const ImConversation &conversation, const Clock &clock)
{
    if (!conversation.latestMessage)
        return {};
    return NSDateCategory::formattedTimeFromTimeInterval(conversation.latestMessage->timestamp, clock);
}

qint64 ChatListRows::unreadMessageCountByConversation(const ImConversation &conversation)
{
    return conversation.unreadCount;
}

QStringList ChatListRows::searchTexts(const QList<ImConversation> &dataSource, const MiniUsers &users)
{
    QStringList texts;
    for (const ImConversation &conversation : dataSource)
        texts << partnerOf(conversation, users).name;
    return texts;
}

QList<ImConversation> ChatListRows::searchResults(const QStringList &matchedTexts,
                                                  const QList<ImConversation> &dataSource, const MiniUsers &users)
{
    // The set makes each lookup cheap and drops repeated texts. Walking the conversations, not the
    // texts, is what keeps list order and lets two partners with the same name both appear, once
    // each.
    const QSet<QString> matched(matchedTexts.begin(), matchedTexts.end());
    QList<ImConversation> results;
    for (const ImConversation &conversation : dataSource) {
        const auto user = users.forChatter(conversation.chatter);
        if (user && matched.contains(user->name))
            results << conversation;
    }
    return results;
}

QString ChatListRows::showName(const ImConversation &conversation, RobotManager &robots,
                               const UserProfileManager &profiles)
{
    switch (conversation.type) {
    case ImConversationType::Chat:
        // Robots are asked first, so a robot's nickname wins over a chat profile stored for the
        // same chatter.
        if (robots.isRobotWithUsername(conversation.chatter))
            return robots.getRobotNickWithUsername(conversation.chatter);
        return profiles.getNickNameWithUsername(conversation.chatter);
    case ImConversationType::GroupChat:
        if (conversation.ext.contains(ConversationExtKeys::groupSubject()))
            return conversation.ext.value(ConversationExtKeys::groupSubject()).toString();
        if (conversation.ext.contains(ConversationExtKeys::isPublic()))
            return {};
        return conversation.chatter;
    default:
        return conversation.chatter;
    }
}

QString ChatListRows::badgeText(qint64 count)
{
    // Negative counts are treated like 0 and give no text.
    return count < 1 ? QString() : QString::number(count);
}

int ChatListRows::badgePointSize(qint64 count)
{
    // The bounds are tested in rising order: 9 gives 13, 10 and 98 give 12, 99 and above give 10.
    if (count < 10)
        return 13;
    if (count < 99)
        return 12;
    return 10;
}

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/model/TableRecords.h"
#include "im/ImTypes.h"

class Clock;
class ImChatManager;
class RobotManager;
class TableStore;
class UserProfileManager;

// The mini-user table (names and avatars by user id) as the conversation list reads it.
class MiniUsers
{
public:
    static MiniUsers load(TableStore &store);
    // The row of one chatter only (one screen to name, not a list).
    static MiniUsers loadFor(TableStore &store, const QString &chatter);
    explicit MiniUsers(const QList<UserMini4List> &rows = {});

    // The row whose id is the chatter read as a decimal number (the last such row wins).
    std::optional<UserMini4List> forChatter(const QString &chatter) const;
    const QList<UserMini4List> &rows() const { return m_rows; }

private:
    QList<UserMini4List> m_rows;
    QHash<int, UserMini4List> m_byId;
};

// What the conversation list shows for its rows, without any view.
namespace ChatListRows {
// The online customer service's chatter and name.
inline QString customerService() { return QStringLiteral("1"); }
inline QString customerServiceName() { return QStringLiteral("在线客服"); }

struct Row
{
    QString name;
    QString imageURL; // empty: the placeholder stays
    QString placeholderImage;
};

// Newest latest message first; conversations without messages last, in their order.
QList<ImConversation> loadDataSource(const QList<ImConversation> &conversations);
// A row of the list. A group or chat room found in the manager's group list gets its
// subject and public flag cached in the conversation's extension.
Row listRow(const ImConversation &conversation, const MiniUsers &users, ImChatManager &manager, RobotManager &robots);
// A row of the search results.
Row searchRow(const ImConversation &conversation, const MiniUsers &users, const QList<ImGroup> &groups);
// The title of the chat screen a row opens.
QString openTitle(const ImConversation &conversation, const MiniUsers &users, const QList<ImGroup> &groups);

QString subTitleMessageByConversation(const ImConversation &conversation, RobotManager &robots);
QString lastMessageTimeByConversation(const ImConversation &conversation, const Clock &clock);
qint64 unreadMessageCountByConversation(const ImConversation &conversation);

// One text per row for the search: the mini-user name, else the chatter.
QStringList searchTexts(const QList<ImConversation> &dataSource, const MiniUsers &users);
// The conversations whose partner's mini-user name is one of the matched texts, each once,
// in list order.
QList<ImConversation> searchResults(const QStringList &matchedTexts, const QList<ImConversation> &dataSource,
                                    const MiniUsers &users);

// A conversation's display name by its type (robots, chat profiles, group subjects).
QString showName(const ImConversation &conversation, RobotManager &robots, const UserProfileManager &profiles);

// The unread badge: hidden below 1, else the count at 13, 12 or 10 points.
QString badgeText(qint64 count);
int badgePointSize(qint64 count);
} // namespace ChatListRows

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "im/ImTypes.h"

class ImChatManager;

// A robot's menu: a heading and the choices, each shown on a line of its own.
struct RobotMenu
{
    QString title;
    QStringList items;

    // The title, then "\n" and each item.
    QString content() const;
    // Where each item's own line lies in content(), as (start, length), in item order.
    QList<QPair<int, int>> itemRanges() const;
};

// The registry of robot accounts (filled from the IM client's robot list) and the reader of
// robot menu messages.
class RobotManager
{
public:
    using ManagerAccessor = std::function<ImChatManager &()>;

    // On the shared IM client.
    static RobotManager &sharedInstance();
    explicit RobotManager(ManagerAccessor manager);

    // Case-insensitive. An empty registry is first filled from the client's cached list,
    // and when that is empty too the client is asked to fetch its robots for next time.
    bool isRobotWithUsername(const QString &username);
    // The robot's nickname, or the name itself when it is no robot or has no nickname.
    QString getRobotNickWithUsername(const QString &username);
    // An empty list leaves the registry as it is.
    void addRobotsToMemory(const QList<ImRobot> &robots);

    // A menu message carries "im_robot_message" and "msgtype" with a "choice", and comes
    // from a registered robot: anyone else's extension is plain text.
    bool isRobotMenuMessage(const ImMessage &message);
    QString getRobotMenuMessageDigest(const ImMessage &message);
    QString getRobotMenuMessageContent(const ImMessage &message);
    // The menu of the extension alone (no sender check).
    static bool hasMenuExtension(const QVariantMap &ext);
    static RobotMenu menuOfExtension(const QVariantMap &ext);

private:
    void fillIfEmpty();

    ManagerAccessor m_manager;
    QHash<QString, ImRobot> m_robotSource;
    bool m_fetchAsked = false;
};

/*
 * Keeps known robots keyed by lower-case user name and reads menus out of message extensions.
 * Lookups first run fillIfEmpty, which takes the client's cached list or asks for a fetch whose
 * result serves later lookups. The menu getters need both a well-formed extension and a registered
 * sender, and give an empty string otherwise.
 */
#include "chat/RobotManager.h"

#include "chat/MessageExtKeys.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"

QString RobotMenu::content() const
{
    QString text = title;
    for (const QString &item : items)
        text += QLatin1Char('\n') + item;
    return text;
}

// For the title "Hi" and the items "A" and "BC", content() is "Hi\nA\nBC" and the ranges are (3,
// 1) and (5, 2). Both methods must keep the same one-character separator.
QList<QPair<int, int>> RobotMenu::itemRanges() const
{
    QList<QPair<int, int>> ranges;
    int start = int(title.size());
    for (const QString &item : items) {
        start += 1; // the line break before the item
        ranges.append({start, int(item.size())});
        start += int(item.size());
    }
    return ranges;
}

RobotManager &RobotManager::sharedInstance()
{
    static RobotManager manager([]() -> ImChatManager & { return ImClient::shared().chatManager(); });
    return manager;
}

RobotManager::RobotManager(ManagerAccessor manager)
    : m_manager(std::move(manager))
{
}

void RobotManager::fillIfEmpty()
{
    if (!m_robotSource.isEmpty())
        return;
    ImChatManager &manager = m_manager();
    const QList<ImRobot> cached = manager.robotList();
    if (!cached.isEmpty()) {
        addRobotsToMemory(cached);
        return;
    }
    if (!m_fetchAsked && manager.isLoggedIn()) {
        // Set before the call, so that an answer arriving at once can clear it again. It keeps
        // lookups from piling up requests, and clearing it after a failure lets a later lookup
        // retry.
        m_fetchAsked = true;
        manager.fetchRobots([this](const QList<ImRobot> &robots, const ImError &error) {
            m_fetchAsked = false;
            if (!error.isError())
                addRobotsToMemory(robots);
        });
    }
}

bool RobotManager::isRobotWithUsername(const QString &username)
{
    fillIfEmpty();
    return !username.isEmpty() && m_robotSource.contains(username.toLower());
}

QString RobotManager::getRobotNickWithUsername(const QString &username)
{
    if (!isRobotWithUsername(username))
        return username;
    const QString nick = m_robotSource.value(username.toLower()).nickname;
    return nick.isEmpty() ? username : nick;
}

void RobotManager::addRobotsToMemory(const QList<ImRobot> &robots)
{
    if (robots.isEmpty())
        return;
    // The new list replaces the old one, so robots absent from it are forgotten. Names differing
    // only in case share one entry, and the last one wins.
    m_robotSource.clear();
    for (const ImRobot &robot : robots) {
        if (!robot.username.isEmpty())
            m_robotSource.insert(robot.username.toLower(), robot);
    }
}

bool RobotManager::hasMenuExtension(const QVariantMap &ext)
{
    // The key's presence is enough; its value is not looked at.
    if (!ext.contains(MessageExtKeys::robotMessage()))
        return false;
    const QVariant msgtype = ext.value(MessageExtKeys::msgtype());
    if (msgtype.typeId() != QMetaType::QVariantMap)
        return false;
    return msgtype.toMap().value(MessageExtKeys::choice()).typeId() == QMetaType::QVariantMap;
}

RobotMenu RobotManager::menuOfExtension(const QVariantMap &ext)
{
    RobotMenu menu;
    if (!hasMenuExtension(ext))
        return menu;
    const QVariantMap choice = ext.value(MessageExtKeys::msgtype()).toMap().value(MessageExtKeys::choice()).toMap();
    const QVariant title = choice.value(MessageExtKeys::choiceTitle());
    if (title.typeId() == QMetaType::QString)
        menu.title = title.toString();
    for (const QVariant &item : choice.value(MessageExtKeys::choiceList()).toList()) {
        // Items that are not strings are skipped: "A", 3, "B" gives two choices.
        if (item.typeId() == QMetaType::QString)
            menu.items << item.toString();
    }
    return menu;
}

bool RobotManager::isRobotMenuMessage(const ImMessage &message)
{
    // The extension is tested first, so ordinary messages do not set off a registry fill or a
    // fetch.
    return hasMenuExtension(message.ext) && isRobotWithUsername(message.from);
}

QString RobotManager::getRobotMenuMessageDigest(const ImMessage &message)
{
    return isRobotMenuMessage(message) ? menuOfExtension(message.ext).title : QString();
}

QString RobotManager::getRobotMenuMessageContent(const ImMessage &message)
{
    return isRobotMenuMessage(message) ? menuOfExtension(message.ext).content() : QString();
}

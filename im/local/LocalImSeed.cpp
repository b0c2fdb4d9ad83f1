/*
 * Fills a messaging service with sample content: one group, two chat rooms and menu robots read
 * from a JSON fixture. seedSampleData writes the group and the rooms only where the service holds
 * none, but passes the robots on at each call, because their answers are functions that have to be
 * handed over again after a restart. seedRobots parses the fixture and gives each entry to
 * seedRobot, which checks it, registers the answer function and sends the greetings of a new
 * robot.
 */
#include "im/local/LocalImSeed.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

#include "im/local/ImJson.h"
#include "im/local/LocalImService.h"

namespace {

Q_LOGGING_CATEGORY(lcSeed, "exh.im.seed")

// A robot menu on the wire: {"im_robot_message": true, "msgtype": {"choice": {...}}}.
QVariantMap menuExt(const QString &title, const QStringList &choices)
{
    const QVariantMap choice{{QStringLiteral("title"), title}, {QStringLiteral("list"), choices}};
    return {{QStringLiteral("im_robot_message"), true},
            {QStringLiteral("msgtype"), QVariantMap{{QStringLiteral("choice"), choice}}}};
}

// Drops items that are not strings or are empty. A value that is not an array gives an empty list,
// so a malformed field means fewer entries, not a failure.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString() && !item.toString().isEmpty())
            list << item.toString();
    }
    return list;
}

void seedRobot(LocalImService &service, const QJsonObject &entry, int *registered)
{
    const QString username = entry.value(QStringLiteral("username")).toString();
    const QJsonObject menu = entry.value(QStringLiteral("menu")).toObject();
    const QString title = menu.value(QStringLiteral("title")).toString();
    const QStringList choices = texts(menu.value(QStringLiteral("list")));
    if (!LocalImService::isValidName(username) || choices.isEmpty()) {
        qCWarning(lcSeed) << "robot entry skipped: needs a valid user name and menu choices";
        return;
    }
    QHash<QString, QString> answers;
    const QJsonObject known = entry.value(QStringLiteral("answers")).toObject();
    for (auto it = known.begin(); it != known.end(); ++it) {
        if (it.value().isString())
            answers.insert(it.key(), it.value().toString());
    }
    // Has to be asked before registerRobot, which creates the account and would make hasUser true
    // for a new robot as well.
    const bool isNew = !service.hasUser(username);
    service.registerRobot(username, entry.value(QStringLiteral("nickname")).toString(),
                          [title, choices, answers](const QString &text) {
                              // Trimmed but otherwise exact, case included: " Hall A " finds the
                              // answer stored under "Hall A", while "hall a" gets the menu title.
                              const QString heading = answers.value(text.trimmed(), title);
                              return LocalRobotReply(heading, menuExt(heading, choices));
                          });
    // Counted before the early return, so the result includes robots the service already knew.
    ++*registered;
    if (!isNew)
        return;
    // The title stands in when "welcome" is missing or not a string. An entry with an empty
    // welcome greets nobody, since robotSays drops a reply without text.
    const QString welcome = entry.value(QStringLiteral("welcome")).toString(title);
    for (const QString &user : texts(entry.value(QStringLiteral("greet"))))
        service.robotSays(username, user, LocalRobotReply(welcome, menuExt(welcome, choices)));
}

} // namespace

QString LocalImSeed::robotFixturePath()
{
    return QStringLiteral(EXH_IM_SEED_FILE);
}

int LocalImSeed::seedRobots(LocalImService &service, const QString &fixturePath)
{
    QFile file(fixturePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSeed) << "no robot fixture at" << fixturePath;
        return 0;
    }
    int registered = 0;
    for (const QJsonValue &entry : ImJson::parseObject(file.readAll()).value(QStringLiteral("robots")).toArray())
        seedRobot(service, entry.toObject(), &registered);
    return registered;
}

void LocalImSeed::seedSampleData(LocalImService &service)
{
    if (service.groupCount() == 0) {
        ImGroup group;
        group.subject = QStringLiteral("展会交流群");
        group.description = QStringLiteral("展商与观众的交流群");
        group.owner = QStringLiteral("1024");
        group.occupants = {QStringLiteral("1024"), QStringLiteral("1025"), QStringLiteral("2001")};
        group.setting.style = ImGroupStyle::PrivateOnlyOwnerInvite;
        group.setting.maxUsersCount = 200;
        // No groupId is set above because insertGroup assigns its own.
        service.insertGroup(group);
    }
    if (service.chatrooms().isEmpty()) {
        ImChatroom hall;
        // A chat room, unlike a group, brings its own id, which createChatroom checks with
        // isValidName.
        hall.chatroomId = QStringLiteral("expo-hall");
        hall.subject = QStringLiteral("展会大厅");
        hall.description = QStringLiteral("展会现场的公共聊天室");
        hall.maxOccupantsCount = 500;
        service.createChatroom(hall);
        ImChatroom trade;
        trade.chatroomId = QStringLiteral("industry-talk");
        trade.subject = QStringLiteral("行业交流");
        trade.description = QStringLiteral("行业话题的聊天室");
        trade.maxOccupantsCount = 200;
        service.createChatroom(trade);
    }
    seedRobots(service, robotFixturePath());
}

/*
 * Turns "id|name|avatar" text carried in message extensions into rows of the table behind
 * TableStore. Both store functions parse the text and compare the parsed id with message.from;
 * only a match goes through upsert, which may overwrite a row. A command may also add rows for
 * other ids, provided the table has none for them. Nothing is remembered between calls.
 */
#include "chat/SenderProfiles.h"

#include <QLoggingCategory>
#include <QStringList>

#include "chat/MessageExtKeys.h"
#include "core/model/TableRecords.h"
#include "core/store/TableStore.h"
#include "im/ImTypes.h"

Q_LOGGING_CATEGORY(lcProfiles, "exh.profiles")

namespace {

UserMini4List rowOf(const SenderProfiles::Profile &profile)
{
    UserMini4List row;
    row.lId = profile.id;
    row.name = profile.name;
    row.avatar = profile.avatar;
    return row;
}

bool isFrom(const SenderProfiles::Profile &profile, const QString &sender)
{
    // Compared as decimal text, so a sender "007" does not match id 7. The test for a positive id
    // keeps the 0 of a failed parse from matching a sender "0".
    return profile.id > 0 && QString::number(profile.id) == sender;
}

bool upsert(const SenderProfiles::Profile &profile, TableStore &store)
{
    const UserMini4List row = rowOf(profile);
    if (store.exists(row)) {
        const bool ok = store.update(row);
        if (ok)
            qCInfo(lcProfiles) << "修改完成 , update completed " << row.lId;
        return ok;
    }
    return store.insert(row);
}

} // namespace

std::optional<SenderProfiles::Profile> SenderProfiles::parse(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char('|'));
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int id = fields.first().trimmed().toInt(&ok);
    // An id that is no number becomes 0, which both store functions turn away. From
    // "7|Ann|x|a.png" the name is Ann, the avatar a.png, and x is dropped.
    return Profile{ok ? id : 0, fields.at(1), fields.last()};
}

bool SenderProfiles::storeFromMessage(const ImMessage &message, TableStore &store)
{
    const QVariant userInfo = message.ext.value(MessageExtKeys::userInfo());
    if (!userInfo.canConvert<QString>())
        return false;
    const auto profile = parse(userInfo.toString());
    if (!profile)
        return false;
    if (!isFrom(*profile, message.from)) {
        qCWarning(lcProfiles) << "ignored a profile of" << profile->id << "sent by" << message.from;
        return false;
    }
    return upsert(*profile, store);
}

int SenderProfiles::storeFromCommand(const ImMessage &message, TableStore &store)
{
    if (message.bodies.isEmpty() || message.bodies.first().type != ImBodyType::Command
        || message.bodies.first().action != QStringLiteral("1"))
        return 0;
    int written = 0;
    const QStringList entries = message.ext.value(MessageExtKeys::invitationOrProfiles()).toString().split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        // Splitting an empty string still gives one empty entry, as does a trailing ";".
        if (entry.isEmpty())
            continue;
        const auto profile = parse(entry);
        if (!profile || profile->id <= 0)
            continue;
        // With sender "5" and "5|Ann|a;9|Bob|b", row 5 is inserted or updated, while row 9 is
        // written only if absent.
        if (isFrom(*profile, message.from)) {
            written += upsert(*profile, store) ? 1 : 0;
        } else if (!store.exists(rowOf(*profile))) {
            written += store.insert(rowOf(*profile)) ? 1 : 0;
        }
    }
    return written;
}

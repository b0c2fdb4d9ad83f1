/*
 * Stores a list of applications per login user as one binary value, a marker number followed by
 * the encoded entries. Adding and removing both read the whole list, change it in memory and write
 * it back, so the stored value is replaced as a unit. An empty login name is ignored throughout.
 */
#include "imcontacts/InvitationManager.h"

#include <QDataStream>
#include <QIODevice>
#include <QVariantList>

#include "core/util/CoreArchive.h"

namespace {

constexpr quint32 kMagic = 0x41505059; // "APPY"

QByteArray archive(const QList<ApplyEntity> &list)
{
    QVariantList coded;
    for (const ApplyEntity &e : list)
        coded << e.encode();
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The stream version is fixed to the same value for writing and reading, so stored data stays
    // readable when the app runs with a newer Qt.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << coded;
    return data;
}

std::optional<QList<ApplyEntity>> unarchive(const QByteArray &data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QVariantList coded;
    in >> magic >> coded;
    // Truncated data fails the status check and foreign data the marker check; either gives
    // nothing rather than a partial list.
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return std::nullopt;
    QList<ApplyEntity> list;
    for (const QVariant &v : coded)
        list << ApplyEntity::decode(v.toMap());
    return list;
}

} // namespace

InvitationManager &InvitationManager::sharedInstance()
{
    static InvitationManager instance;
    return instance;
}

std::optional<QList<ApplyEntity>> InvitationManager::applyEmtitiesWithloginUser(const QString &loginUser) const
{
    if (loginUser.isEmpty())
        return std::nullopt;
    const QVariant stored = CoreArchive::strForKey(loginUser);
    if (!stored.isValid())
        return std::nullopt;
    return unarchive(stored.toByteArray());
}

void InvitationManager::addInvitation(const ApplyEntity &entity, const QString &loginUser)
{
    if (loginUser.isEmpty())
        return;
    // A missing or unreadable entry counts as an empty list here.
    QList<ApplyEntity> list = applyEmtitiesWithloginUser(loginUser).value_or(QList<ApplyEntity>{});
    // Duplicates are not filtered: adding the same application twice stores two entries, and one
    // removal then takes away just the first.
    list << entity;
    write(list, loginUser);
}

void InvitationManager::removeInvitation(const ApplyEntity &entity, const QString &loginUser)
{
    if (loginUser.isEmpty())
        return;
    QList<ApplyEntity> list = applyEmtitiesWithloginUser(loginUser).value_or(QList<ApplyEntity>{});
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).groupId == entity.groupId && list.at(i).receiverUsername == entity.receiverUsername) {
            list.removeAt(i);
            break;
        }
    }
    write(list, loginUser);
}

void InvitationManager::write(const QList<ApplyEntity> &list, const QString &loginUser)
{
    CoreArchive::setStr(archive(list), loginUser);
}

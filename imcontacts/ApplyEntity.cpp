/*
 * Turns a request into a keyed map and back, and builds one from a pending list entry. The map
 * keys are the stored format: encode and decode must spell them alike, or a field is lost on the
 * way back.
 */
#include "imcontacts/ApplyEntity.h"

QVariantMap ApplyEntity::encode() const
{
    return {{QStringLiteral("applicantUsername"), applicantUsername},
            {QStringLiteral("applicantNick"), applicantNick},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("receiverUsername"), receiverUsername},
            {QStringLiteral("receiverNick"), receiverNick},
            {QStringLiteral("style"), style},
            {QStringLiteral("groupId"), groupId},
            {QStringLiteral("groupSubject"), groupSubject}};
}

// A missing key does not fail: QVariant gives an empty string for text and 0 for style, so a
// partial map still yields an entity.
ApplyEntity ApplyEntity::decode(const QVariantMap &coded)
{
    ApplyEntity e;
    e.applicantUsername = coded.value(QStringLiteral("applicantUsername")).toString();
    e.applicantNick = coded.value(QStringLiteral("applicantNick")).toString();
    e.reason = coded.value(QStringLiteral("reason")).toString();
    e.receiverUsername = coded.value(QStringLiteral("receiverUsername")).toString();
    e.receiverNick = coded.value(QStringLiteral("receiverNick")).toString();
    e.style = coded.value(QStringLiteral("style")).toInt();
    e.groupId = coded.value(QStringLiteral("groupId")).toString();
    e.groupSubject = coded.value(QStringLiteral("groupSubject")).toString();
    return e;
}

// Neither nick is filled in here, so both stay empty; the entry's text becomes the reason and its
// groupName the groupSubject.
ApplyEntity ApplyEntity::fromPending(const PendingApplyList::Entry &entry)
{
    ApplyEntity e;
    e.applicantUsername = entry.applicant;
    e.reason = entry.text;
    e.receiverUsername = entry.receiver;
    e.style = entry.style;
    e.groupId = entry.groupId;
    e.groupSubject = entry.groupName;
    return e;
}

#pragma once

#include <QString>
#include <QVariantMap>

#include "shell/PendingApplyList.h"

// One IM application the user received, as the application store keeps it.
struct ApplyEntity
{
    QString applicantUsername;
    QString applicantNick;
    QString reason;
    QString receiverUsername;
    QString receiverNick;
    int style = 0; // 0 friend request, 2 application to join a group the user owns
    QString groupId;
    QString groupSubject;

    // The keyed form: each field under its own name; a key that is absent leaves the field
    // unset when read back.
    QVariantMap encode() const;
    static ApplyEntity decode(const QVariantMap &coded);
    // The stored form of an IM application of the pending list (nicknames stay unset).
    static ApplyEntity fromPending(const PendingApplyList::Entry &entry);
    bool operator==(const ApplyEntity &) const = default;
};

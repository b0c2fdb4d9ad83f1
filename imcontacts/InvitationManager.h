#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "imcontacts/ApplyEntity.h"

// The IM applications each login user received, oldest first, in the user defaults under
// the user's IM name itself. Logout leaves them; another user's list is never touched.
class InvitationManager
{
public:
    static InvitationManager &sharedInstance();

    void addInvitation(const ApplyEntity &entity, const QString &loginUser);
    // Removes the oldest stored application with the same group id and receiver; nothing
    // when none matches.
    void removeInvitation(const ApplyEntity &entity, const QString &loginUser);
    // Nothing when the user has no entry (or it cannot be read).
    std::optional<QList<ApplyEntity>> applyEmtitiesWithloginUser(const QString &loginUser) const;

private:
    void write(const QList<ApplyEntity> &list, const QString &loginUser);
};

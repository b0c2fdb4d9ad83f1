#pragma once

#include <QList>

#include "core/model/TableRecords.h"

// The members a card room has shown so far and its one poll at a time: a poll goes out
// only when the previous one has answered, and a member already held is never added again,
// so "p.q.size" is always the number of members held.
class CardRoomMembers
{
public:
    bool canPoll() const { return !m_inFlight; }
    void pollSent() { m_inFlight = true; }
    // Appends the members not held yet (by id, in order); true when any was new.
    bool pollAnswered(const QList<UserMini4List> &incoming);
    // A refused or failed poll: the next one asks again for the same members.
    void pollFailed() { m_inFlight = false; }

    int count() const { return int(m_members.size()); }
    const QList<UserMini4List> &members() const { return m_members; }

private:
    QList<UserMini4List> m_members;
    bool m_inFlight = false;
};

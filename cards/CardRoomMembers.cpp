/*
 * Merges each poll's answer into the members held and frees the way for the next poll, even when
 * the answer is empty.
 */
#include "cards/CardRoomMembers.h"

#include <algorithm>

bool CardRoomMembers::pollAnswered(const QList<UserMini4List> &incoming)
{
    m_inFlight = false;
    bool added = false;
    for (const UserMini4List &member : incoming) {
        // The list searched grows within the loop, so an id repeated in one answer is added once.
        const bool held = std::any_of(m_members.cbegin(), m_members.cend(),
                                      [&](const UserMini4List &m) { return m.lId == member.lId; });
        if (!held) {
            m_members << member;
            added = true;
        }
    }
    return added;
}

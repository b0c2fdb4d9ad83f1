// Groups, chat rooms, buddies and calls of the embedded service.
#include "im/local/LocalImService.h"

#include <QJsonArray>

#include "im/ImClock.h"
#include "im/local/ImJson.h"

namespace {

// The two styles listed here are the ones strangers can find. createGroup derives isPublic from
// this test, and publicGroups, joinPublicGroup and applyToGroup then rely on that flag.
bool isPublicStyle(ImGroupStyle style)
{
    return style == ImGroupStyle::PublicJoinNeedApproval || style == ImGroupStyle::PublicOpenJoin;
}

} // namespace

// Returns a pointer into m_groups, so changes through it alter the stored group directly; null
// means an unknown id. The pointer dies when that group is removed, which is why destroyGroup
// copies the state first.
LocalImService::GroupState *LocalImService::groupState(const QString &groupId)
{
    auto it = m_groups.find(groupId);
    return it == m_groups.end() ? nullptr : &*it;
}

// Works on a copy, so trimming it for one user leaves the stored group as it is. An empty user
// name gives the view of an outsider, as publicGroups uses it.
ImGroup LocalImService::viewOf(const GroupState &state, const QString &username) const
{
    ImGroup group = state.group;
    // Blocking is kept per member in blockedBy, so the flag is computed for the asking user and
    // overwrites whatever the stored group holds.
    group.isBlocked = state.blockedBy.contains(username);
    // Only the owner sees whom the group bans.
    if (username != group.owner)
        group.bans.clear();
    return group;
}

void LocalImService::pushGroupLeft(const QString &username, const ImGroup &group, ImLeaveReason reason)
{
    push(username, QStringLiteral("groupLeft"), {{"group", ImJson::fromGroup(group)}, {"reason", int(reason)}});
}

// Works in two passes: the first checks the users and collects the new ones, the second changes
// the group and sends events. An error therefore leaves the group's members untouched, and no one
// is invited. The state must already be in m_groups, because saveGroup is given just the id.
ImError LocalImService::addMembers(GroupState &state, const QStringList &users, const QString &inviter,
                                   const QString &welcome)
{
    QStringList added;
    for (const QString &user : users) {
        // Empty names, present members and repeats within the list are skipped without an error,
        // so adding someone twice does no harm and does not count twice towards the limit.
        if (user.isEmpty() || state.group.occupants.contains(user) || added.contains(user))
            continue;
        if (!ensureAccount(user))
            return ImError(ImErrorCode::UserNotFound);
        if (state.group.bans.contains(user))
            return ImError(ImErrorCode::MemberBanned);
        added.append(user);
    }
    // The limit counts the owner too, as the owner is an occupant. With maxUsersCount 3, an owner
    // and three new users make 1 + 3 = 4 and the whole list is refused; two new users make 3 and
    // pass.
    if (state.group.occupants.size() + added.size() > state.group.setting.maxUsersCount)
        return ImError(ImErrorCode::GroupMemberLimit);
    state.group.occupants += added;
    saveGroup(state.group.groupId);
    for (const QString &user : std::as_const(added)) {
        // An empty inviter marks a user who came by joining or by an accepted application; such a
        // user gets no invitation event.
        if (inviter.isEmpty())
            continue;
        // Sent after the occupants have grown, so the invited user's view already lists that user
        // and the others added in the same call.
        push(user, QStringLiteral("groupInvited"),
             {{"groupId", state.group.groupId}, {"inviter", inviter}, {"message", welcome},
              {"group", ImJson::fromGroup(viewOf(state, user))}});
    }
    return {};
}

// Stores the group first and then adds the draft's occupants through addMembers, which gives them
// the same checks and invitations as later additions. The owner must be online. A null result is
// allowed.
ImError LocalImService::createGroup(const QString &owner, const ImGroup &draft, const QString &welcome,
                                    ImGroup *result)
{
    if (!isOnline(owner))
        return ImError(ImErrorCode::UserNotLoggedIn);
    // The owner takes one place, so a limit below 1 could not hold even the owner.
    if (draft.setting.maxUsersCount < 1)
        return ImError(ImErrorCode::InvalidParameter);
    GroupState state;
    state.group = draft;
    // The id is used up even if adding the members fails below: after a failed 100001 the next
    // group becomes 100002.
    state.group.groupId = QString::number(m_nextGroupId++);
    state.group.owner = owner;
    // Starting from the owner alone lets addMembers skip the owner if the draft lists that name
    // too. The draft's other occupants come in through addMembers and not by the copy above.
    state.group.occupants = {owner};
    state.group.bans.clear();
    // Derived from the style, whatever the draft says, so the flag and the style cannot disagree
    // in a group created here.
    state.group.isPublic = isPublicStyle(draft.setting.style);
    state.group.isBlocked = false;
    state.group.isPushNotificationEnabled = true;
    m_groups.insert(state.group.groupId, state);
    // The local state is now a separate copy. Members must be added to the entry in the map, or
    // they would be lost when this method returns.
    GroupState &stored = m_groups[state.group.groupId];
    // An ImError tests true when it holds a failure. addMembers fails before it saves, so taking
    // the entry out of the map is enough to undo the creation.
    if (ImError error = addMembers(stored, draft.occupants, owner, welcome)) {
        m_groups.remove(state.group.groupId);
        return error;
    }
    saveGroup(stored.group.groupId);
    if (result)
        *result = viewOf(stored, owner);
    return {};
}

// An unknown id and a private group seen by a non-member give different errors. A public group can
// be read by anyone, though the view hides its bans from all but the owner.
ImError LocalImService::group(const QString &username, const QString &groupId, ImGroup *result) const
{
    auto it = m_groups.constFind(groupId);
    if (it == m_groups.constEnd())
        return ImError(ImErrorCode::GroupNotFound);
    // Private groups are shown to their members only.
    if (!it->group.isPublic && !it->group.occupants.contains(username))
        return ImError(ImErrorCode::PermissionDenied);
    if (result)
        *result = viewOf(*it, username);
    return {};
}

// The groups come in the map's key order, which compares ids as text and not as numbers.
QList<ImGroup> LocalImService::groupsOf(const QString &username) const
{
    QList<ImGroup> groups;
    for (const GroupState &state : m_groups) {
        if (state.group.occupants.contains(username))
            groups.append(viewOf(state, username));
    }
    return groups;
}

// The owner may invite in a group of any style; other members may do so just under
// PrivateMemberCanInvite. The actor is passed on as the inviter, so new members receive the
// welcome text.
ImError LocalImService::addOccupants(const QString &actor, const QString &groupId, const QStringList &users,
                                     const QString &welcome, ImGroup *result)
{
    GroupState *state = groupState(groupId);
    if (!state)
        return ImError(ImErrorCode::GroupNotFound);
    const bool isOwner = state->group.owner == actor;
    const bool memberMayInvite = state->group.setting.style == ImGroupStyle::PrivateMemberCanInvite
        && state->group.occupants.contains(actor);
    if (!isOwner && !memberMayInvite)
        return ImError(ImErrorCode::PermissionDenied);
    if (ImError error = addMembers(*state, users, actor, welcome))
        return error;
    if (result)
        *result = viewOf(*state, actor);
    return {};
}

// The shared frame for owner-only changes: find the group, check the owner, run the change, save,
// then fill the result. If the change fails, nothing is saved and nothing is rolled back, so a
// change function must do its checks before it touches the state.
ImError LocalImService::changeOwnedGroup(const QString &actor, const QString &groupId, ImGroup *result,
                                         const std::function<ImError(GroupState &)> &change)
{
    GroupState *state = groupState(groupId);
    if (!state)
        return ImError(ImErrorCode::GroupNotFound);
    if (state->group.owner != actor)
        return ImError(ImErrorCode::PermissionDenied);
    if (ImError error = change(*state))
        return error;
    saveGroup(groupId);
    if (result)
        *result = viewOf(*state, actor);
    return {};
}

ImError LocalImService::removeOccupants(const QString &actor, const QString &groupId, const QStringList &users,
                                        ImGroup *result)
{
    return changeOwnedGroup(actor, groupId, result, [&](GroupState &state) {
        // Checked before the loop, so a list that names the owner is refused as a whole and no one
        // is removed. This keeps the owner among the occupants.
        if (users.contains(actor))
            return ImError(ImErrorCode::PermissionDenied);
        for (const QString &user : users) {
            // removeAll returns the number removed, so a name that was not a member is passed over
            // and gets no event. The view is taken after the removal and no longer lists the user.
            if (state.group.occupants.removeAll(user))
                pushGroupLeft(user, viewOf(state, user), ImLeaveReason::BeRemoved);
        }
        return ImError();
    });
}

// A ban also removes the user if present. Someone outside the group can be banned in advance; that
// records the ban without sending an event. The ban then stops addMembers, joinPublicGroup and
// applyToGroup.
ImError LocalImService::banOccupants(const QString &actor, const QString &groupId, const QStringList &users,
                                     ImGroup *result)
{
    return changeOwnedGroup(actor, groupId, result, [&](GroupState &state) {
        if (users.contains(actor))
            return ImError(ImErrorCode::PermissionDenied);
        for (const QString &user : users) {
            if (user.isEmpty() || state.group.bans.contains(user))
                continue;
            state.group.bans.append(user);
            if (state.group.occupants.removeAll(user))
                pushGroupLeft(user, viewOf(state, user), ImLeaveReason::BeRemoved);
        }
        return ImError();
    });
}

// Lifting a ban does not bring the user back into the group; that takes a new invitation, join or
// application. Names that are not banned are ignored.
ImError LocalImService::unbanOccupants(const QString &actor, const QString &groupId, const QStringList &users,
                                       ImGroup *result)
{
    return changeOwnedGroup(actor, groupId, result, [&](GroupState &state) {
        for (const QString &user : users)
            state.group.bans.removeAll(user);
        return ImError();
    });
}

ImError LocalImService::destroyGroup(const QString &actor, const QString &groupId)
{
    GroupState *state = groupState(groupId);
    if (!state)
        return ImError(ImErrorCode::GroupNotFound);
    if (state->group.owner != actor)
        return ImError(ImErrorCode::PermissionDenied);
    // A copy is needed because the removal below destroys what state points to, while the member
    // list is still needed for the events.
    const GroupState gone = *state;
    m_groups.remove(groupId);
    // Called once the id has left m_groups, so the stored data follows the removal.
    saveGroup(groupId);
    for (const QString &member : gone.group.occupants) {
        if (member != actor)
            pushGroupLeft(member, viewOf(gone, member), ImLeaveReason::Destroyed);
    }
    return {};
}

// Leaving is silent: no event goes to the owner or to the remaining members.
ImError LocalImService::leaveGroup(const QString &actor, const QString &groupId)
{
    GroupState *state = groupState(groupId);
    if (!state)
        return ImError(ImErrorCode::GroupNotFound);
    if (!state->group.occupants.contains(actor))
        return ImError(ImErrorCode::NotMember);
    // The owner dissolves the group instead.
    if (state->group.owner == actor)
        return ImError(ImErrorCode::PermissionDenied);
    state->group.occupants.removeAll(actor);
    // Clears the member's blocking too, so someone who comes back later starts out receiving the
    // group's messages.
    state->blockedBy.removeAll(actor);
    saveGroup(groupId);
    return {};
}

ImError LocalImService::changeGroupSubject(const QString &actor, const QString &groupId, const QString &subject,
                                           ImGroup *result)
{
    return changeOwnedGroup(actor, groupId, result, [&](GroupState &state) {
        // Set before the loop so that the views sent to the members carry the new subject. The
        // owner gets no event and reads the change from the result.
        state.group.subject = subject;
        for (const QString &member : std::as_const(state.group.occupants)) {
            if (member != actor)
                push(member, QStringLiteral("groupUpdated"), {{"group", ImJson::fromGroup(viewOf(state, member))}});
        }
        return ImError();
    });
}

ImError LocalImService::setGroupBlocked(const QString &actor, const QString &groupId, bool blocked, ImGroup *result)
{
    GroupState *state = groupState(groupId);
    if (!state)
        return ImError(ImErrorCode::GroupNotFound);
    if (!state->group.occupants.contains(actor))
        return ImError(ImErrorCode::NotMember);
    // The owner cannot stop the messages of the own group.
    if (state->group.owner == actor)
        return ImError(ImErrorCode::PermissionDenied);
    // Removing first keeps at most one entry per member, however often blocking is switched on,
    // and does the whole work of switching it off.
    state->blockedBy.removeAll(actor);
    if (blocked)
        state->blockedBy.append(actor);
    saveGroup(groupId);
    if (result)
        *result = viewOf(*state, actor);
    return {};
}

// The cursor is the offset of the next group, written as text. With five public groups and a page
// size of 2, an empty cursor gives groups 0 and 1 and the cursor "2"; "2" gives 2 and 3 and "4";
// "4" gives the last one and an empty cursor, which marks the end. Because it is an offset, groups
// added or removed between two calls can shift the pages.
ImGroupPage LocalImService::publicGroups(const QString &cursor, int pageSize) const
{
    // Pointers avoid copying groups that are not on the page. They stay valid because nothing
    // changes m_groups during this call.
    QList<const GroupState *> all;
    for (const GroupState &state : m_groups) {
        if (state.group.isPublic)
            all.append(&state);
    }
    // The map orders ids as text, where "1000000" comes before "999999". Comparing numbers keeps
    // newer groups at the end, so growth does not disturb earlier offsets.
    std::sort(all.begin(), all.end(), [](const GroupState *a, const GroupState *b) {
        return a->group.groupId.toLongLong() < b->group.groupId.toLongLong();
    });
    bool ok = true;
    const int start = cursor.isEmpty() ? 0 : cursor.toInt(&ok);
    ImGroupPage page;
    // A cursor that is not a number or is negative gives an empty page with no cursor, which looks
    // to the caller like the end of the list.
    if (!ok || start < 0)
        return page;
    // A page size of zero or less asks for everything from the start offset on.
    const int size = pageSize > 0 ? pageSize : int(all.size());
    for (int i = start; i < all.size() && i < start + size; ++i)
        page.groups.append(viewOf(*all[i], QString()));
    if (start + size < all.size())
        page.cursor = QString::number(start + size);
    return page;
}

ImError LocalImService::joinPublicGroup(const QString &actor, const QString &groupId, ImGroup *result)
{
    GroupState *state = groupState(groupId);
    // A private group is reported as not found, so its existence is not revealed to someone trying
    // to join.
    if (!state || !state->group.isPublic)
        return ImError(ImErrorCode::GroupNotFound);
    if (state->group.occupants.contains(actor))
        return ImError(ImErrorCode::AlreadyMember);
    if (state->group.bans.contains(actor))
        return ImError(ImErrorCode::MemberBanned);
    // Groups that need approval end here; their way in is applyToGroup followed by
    // answerApplication.
    if (state->group.setting.style != ImGroupStyle::PublicOpenJoin)
        return ImError(ImErrorCode::PermissionDenied);
    // The empty inviter suppresses the invitation event. The member limit is still checked by
    // addMembers.
    if (ImError error = addMembers(*state, {actor}, QString(), QString()))
        return error;
    if (result)
        *result = viewOf(*state, actor);
    return {};
}

ImError LocalImService::applyToGroup(const QString &actor, const QString &groupId, const QString &message,
                                     ImGroup *result)
{
    GroupState *state = groupState(groupId);
    if (!state || !state->group.isPublic)
        return ImError(ImErrorCode::GroupNotFound);
    if (state->group.occupants.contains(actor))
        return ImError(ImErrorCode::AlreadyMember);
    if (state->group.bans.contains(actor))
        return ImError(ImErrorCode::MemberBanned);
    // A second application does not add a second entry, and the stored one keeps its first
    // message. The owner is still notified again, with the new message.
    const bool alreadyPending = std::any_of(state->pending.cbegin(), state->pending.cend(),
                                            [&](const ImGroupApplication &a) { return a.applicant == actor; });
    if (!alreadyPending)
        state->pending.append({groupId, state->group.subject, actor, message});
    saveGroup(groupId);
    push(state->group.owner, QStringLiteral("groupApply"),
         {{"groupId", groupId}, {"groupName", state->group.subject}, {"applicant", actor}, {"reason", message}});
    if (result)
        *result = viewOf(*state, actor);
    return {};
}

// The application stays pending until it is answered successfully. An applicant can be accepted
// even after joining another way, since addMembers skips present members without an error.
ImError LocalImService::answerApplication(const QString &owner, const QString &groupId, const QString &applicant,
                                          bool accept, const QString &reason)
{
    GroupState *state = groupState(groupId);
    if (!state)
        return ImError(ImErrorCode::GroupNotFound);
    if (state->group.owner != owner)
        return ImError(ImErrorCode::PermissionDenied);
    const auto found = std::find_if(state->pending.begin(), state->pending.end(),
                                     [&](const ImGroupApplication &a) { return a.applicant == applicant; });
    if (found == state->pending.end())
        return ImError(ImErrorCode::InvalidParameter, QStringLiteral("No such application"));
    if (accept) {
        // If the group is full or the applicant has been banned since applying, the error returns
        // before the entry is erased, so the owner can answer again later.
        if (ImError error = addMembers(*state, {applicant}, QString(), QString()))
            return error;
    }
    // The iterator is still good here because addMembers changes the occupants and not the pending
    // list.
    state->pending.erase(found);
    saveGroup(groupId);
    if (accept)
        push(applicant, QStringLiteral("groupApplyAccepted"),
             {{"groupId", groupId}, {"groupName", state->group.subject}});
    else
        push(applicant, QStringLiteral("groupApplyRejected"),
             {{"groupId", groupId}, {"groupName", state->group.subject}, {"reason", reason}});
    return {};
}

// ---- chat rooms

ImError LocalImService::joinChatroom(const QString &actor, const QString &chatroomId, ImChatroom *result)
{
    // An injected fault comes before the other checks and before any change, so a test sees a
    // failed join with the room as it was.
    if (ImError fault = takeFault(ImFault::JoinChatroom))
        return fault;
    if (!m_chatrooms.contains(chatroomId))
        return ImError(ImErrorCode::ChatroomNotFound);
    // Creates an empty member list on the first join of a room. The reference lets the append
    // below change the stored list.
    QStringList &members = m_chatroomMembers[chatroomId];
    if (members.contains(actor))
        return ImError(ImErrorCode::ChatroomAlreadyJoined);
    const ImChatroom &room = m_chatrooms[chatroomId];
    // A limit of zero or less means no limit. With a limit of 2, the third join finds size 2 and
    // is refused.
    if (room.maxOccupantsCount > 0 && members.size() >= room.maxOccupantsCount)
        return ImError(ImErrorCode::GroupMemberLimit);
    // Runs before the actor is appended, so the newcomer gets no event about the own arrival. The
    // final false keeps these events from being stored for members who are offline.
    for (const QString &member : std::as_const(members))
        push(member, QStringLiteral("chatroomJoined"), {{"room", ImJson::fromChatroom(room)}, {"user", actor}}, false);
    members.append(actor);
    return chatroomInfo(chatroomId, result);
}

ImError LocalImService::leaveChatroom(const QString &actor, const QString &chatroomId, ImChatroom *result)
{
    if (!m_chatrooms.contains(chatroomId))
        return ImError(ImErrorCode::ChatroomNotFound);
    QStringList &members = m_chatroomMembers[chatroomId];
    // The actor is taken out before the events go out, so just the members who remain hear of it.
    if (!members.removeAll(actor))
        return ImError(ImErrorCode::NotMember);
    for (const QString &member : std::as_const(members))
        push(member, QStringLiteral("chatroomLeft"),
             {{"room", ImJson::fromChatroom(m_chatrooms[chatroomId])}, {"user", actor}}, false);
    return chatroomInfo(chatroomId, result);
}

ImError LocalImService::chatroomInfo(const QString &chatroomId, ImChatroom *result) const
{
    if (!m_chatrooms.contains(chatroomId))
        return ImError(ImErrorCode::ChatroomNotFound);
    if (result) {
        *result = m_chatrooms.value(chatroomId);
        // The count is taken from the live member list, not from the stored room. A room no one
        // has joined has no list, and the default empty list gives 0.
        result->occupantsCount = int(m_chatroomMembers.value(chatroomId).size());
    }
    return {};
}

ImError LocalImService::chatroomOccupants(const QString &chatroomId, QStringList *result) const
{
    if (!m_chatrooms.contains(chatroomId))
        return ImError(ImErrorCode::ChatroomNotFound);
    if (result)
        *result = m_chatroomMembers.value(chatroomId);
    return {};
}

QList<ImChatroom> LocalImService::chatrooms() const
{
    QList<ImChatroom> rooms;
    for (const ImChatroom &room : m_chatrooms) {
        ImChatroom copy;
        // Goes through chatroomInfo so that the listed rooms carry the live occupant count as
        // well.
        chatroomInfo(room.chatroomId, &copy);
        rooms.append(copy);
    }
    return rooms;
}

// ---- buddies

ImError LocalImService::addBuddy(const QString &actor, const QString &username, const QString &message)
{
    if (username == actor || !isValidName(username))
        return ImError(ImErrorCode::InvalidParameter);
    // Must come before the lookup below, whose result is used without a null check.
    if (!ensureAccount(username))
        return ImError(ImErrorCode::UserNotFound);
    Account *target = account(username);
    if (target->buddies.contains(actor))
        return ImError(ImErrorCode::AlreadyMember);
    if (target->blocked.contains(actor))
        return ImError(ImErrorCode::BlockedByUser);
    // Asking again does not list the actor twice, but the target is notified again with the new
    // message.
    if (!target->buddyRequests.contains(actor))
        target->buddyRequests.append(actor);
    saveAccount(username);
    push(username, QStringLiteral("buddyRequest"), {{"from", actor}, {"message", message}});
    return {};
}

ImError LocalImService::answerBuddyRequest(const QString &actor, const QString &requester, bool accept,
                                           const QString &reason)
{
    Account *me = account(actor);
    Account *other = account(requester);
    // The request is taken off in the last part of the condition, so it is used up just when both
    // accounts exist. A second answer to the same request finds nothing and fails.
    if (!me || !other || !me->buddyRequests.removeAll(requester))
        return ImError(ImErrorCode::InvalidParameter, QStringLiteral("No such request"));
    if (accept) {
        // Both sides are updated, since a buddy relation is held in each of the two lists. The
        // checks avoid doubles when, for example, the two users had asked each other and both
        // accept.
        if (!me->buddies.contains(requester))
            me->buddies.append(requester);
        if (!other->buddies.contains(actor))
            other->buddies.append(actor);
        saveAccount(requester);
        push(requester, QStringLiteral("buddyAccepted"), {{"from", actor}});
    } else {
        push(requester, QStringLiteral("buddyRejected"), {{"from", actor}, {"reason", reason}});
    }
    // Needed after a rejection too, because the request has been taken off the actor's list.
    saveAccount(actor);
    return {};
}

ImError LocalImService::removeBuddy(const QString &actor, const QString &username)
{
    Account *me = account(actor);
    if (!me || !me->buddies.removeAll(username))
        return ImError(ImErrorCode::InvalidParameter, QStringLiteral("Not a buddy"));
    // The other account may no longer exist; the actor's own list is still cleaned and saved.
    if (Account *other = account(username)) {
        other->buddies.removeAll(actor);
        saveAccount(username);
        push(username, QStringLiteral("buddyRemoved"), {{"from", actor}});
    }
    saveAccount(actor);
    return {};
}

QList<ImBuddy> LocalImService::buddiesOf(const QString &username) const
{
    QList<ImBuddy> buddies;
    if (const Account *a = account(username)) {
        for (const QString &name : a->buddies)
            buddies.append({name, 0, false});
    }
    return buddies;
}

// Changes just the actor's own list. addBuddy and makeCall consult the list of the person being
// contacted, so blocking stops requests and calls towards the actor. An existing buddy relation is
// left alone.
ImError LocalImService::setBlocked(const QString &actor, const QString &username, bool blocked)
{
    Account *me = account(actor);
    if (!me || username.isEmpty() || username == actor)
        return ImError(ImErrorCode::InvalidParameter);
    me->blocked.removeAll(username);
    if (blocked)
        me->blocked.append(username);
    saveAccount(actor);
    return {};
}

QStringList LocalImService::blockedOf(const QString &username) const
{
    const Account *a = account(username);
    return a ? a->blocked : QStringList();
}

QList<ImRobot> LocalImService::robots() const
{
    QList<ImRobot> list;
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        if (it->isRobot)
            list.append({it.key(), it->nickname});
    }
    return list;
}

// ---- calls

void LocalImService::pushCall(const Call &call, ImCallEndReason reason, bool toCallee)
{
    for (const QString &party : {call.caller, call.callee}) {
        const bool incoming = party == call.callee;
        if (incoming && !toCallee)
            continue;
        push(party, QStringLiteral("call"),
             {{"id", call.id},
              {"remote", incoming ? call.caller : call.callee},
              {"type", int(call.type)},
              {"status", int(call.status)},
              {"incoming", incoming},
              {"reason", int(reason)}},
             false);
    }
}

// Success means the call was set up, not that it was answered; what follows arrives as call
// events. A caller already in a call gets an error, while a busy callee gives success followed by
// an event that ends the call.
ImError LocalImService::makeCall(const QString &caller, const QString &callee, ImCallType type, int timeoutSeconds,
                                 ImCallSession *session)
{
    if (ImError fault = takeFault(ImFault::MakeCall))
        return fault;
    if (!isOnline(caller))
        return ImError(ImErrorCode::UserNotLoggedIn);
    if (callee == caller || callee.isEmpty())
        return ImError(ImErrorCode::InvalidParameter);
    const Account *target = account(callee);
    if (!target || target->isRobot)
        return ImError(ImErrorCode::UserNotFound);
    if (target->blocked.contains(caller))
        return ImError(ImErrorCode::BlockedByUser);
    for (const Call &other : std::as_const(m_calls)) {
        if (other.caller == caller || other.callee == caller)
            return ImError(ImErrorCode::PermissionDenied, QStringLiteral("Already in a call"));
    }

    Call call;
    call.id = QStringLiteral("call-%1").arg(m_nextCallId++);
    call.caller = caller;
    call.callee = callee;
    call.type = type;
    const QString id = call.id;
    // The timer may outlive the service. The weak pointer no longer locks once m_alive is gone, so
    // the callback then leaves this untouched.
    std::weak_ptr<bool> alive = m_alive;
    // At least one second: 0 becomes 1000 ms and 30 becomes 30000 ms. The cast comes before the
    // multiplication because 3000000 seconds times 1000 would not fit an int. The callback holds
    // the id and not the call, so a call that has ended in the meantime is simply not found.
    call.timer = m_clock->startTimer(qint64(qMax(1, timeoutSeconds)) * 1000, [this, alive, id] {
        if (alive.lock())
            finishCall(id, ImCallEndReason::NoResponse);
    });
    // Computed before the new call is inserted; afterwards the call itself would match and the
    // callee would look busy every time.
    const bool calleeBusy = std::any_of(m_calls.cbegin(), m_calls.cend(), [&](const Call &c) {
        return c.caller == callee || c.callee == callee;
    });
    m_calls.insert(id, call);
    if (session) {
        *session = {};
        session->sessionId = id;
        session->remoteUsername = callee;
        session->type = type;
        session->status = ImCallStatus::Connecting;
    }
    if (calleeBusy) {
        // The call is still Connecting, so finishCall tells the caller alone and the callee's
        // present call is not disturbed.
        finishCall(id, ImCallEndReason::Busy);
    } else if (isOnline(callee)) {
        // Ringing on the callee's side; a callee who is offline never rings and the
        // call ends at the time-out.
        m_calls[id].status = ImCallStatus::Connected;
        // Connected stands here for ringing and Accepted for an answered call. The reason merely
        // fills the argument while the call goes on.
        pushCall(m_calls[id], ImCallEndReason::Hangup, true);
    }
    return {};
}

ImError LocalImService::answerCall(const QString &actor, const QString &sessionId)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return ImError(ImErrorCode::CallNotFound);
    // Requiring Connected means the call must be ringing, so a second answer, which finds
    // Accepted, is refused. The caller cannot answer the own call.
    if (it->callee != actor || it->status != ImCallStatus::Connected)
        return ImError(ImErrorCode::PermissionDenied);
    // Without this the time-out would end an answered call with NoResponse. The zero tells
    // finishCall that no timer is left to cancel.
    m_clock->cancelTimer(it->timer);
    it->timer = 0;
    it->status = ImCallStatus::Accepted;
    pushCall(*it, ImCallEndReason::Hangup, true);
    return {};
}

// Either party may end the call at any stage, which covers hanging up, refusing and giving up
// before an answer. The given reason is passed on to the events unchanged.
ImError LocalImService::endCall(const QString &actor, const QString &sessionId, ImCallEndReason reason)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return ImError(ImErrorCode::CallNotFound);
    if (it->caller != actor && it->callee != actor)
        return ImError(ImErrorCode::PermissionDenied);
    finishCall(sessionId, reason);
    return {};
}

// The single way a call ends, whether by time-out, a busy callee or one of the parties. An unknown
// id is ignored, so ending a call twice sends no second event.
void LocalImService::finishCall(const QString &sessionId, ImCallEndReason reason)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return;
    // Copied because erasing invalidates the iterator. With the entry gone, both parties count as
    // free for a new call.
    Call call = *it;
    m_calls.erase(it);
    if (call.timer)
        m_clock->cancelTimer(call.timer);
    // A callee whose phone never rang hears nothing of the end either.
    const bool calleeRang = call.status != ImCallStatus::Connecting;
    call.status = ImCallStatus::Disconnected;
    pushCall(call, reason, calleeRang);
}

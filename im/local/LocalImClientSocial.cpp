// Groups, chat rooms, buddies, robots and calls of the embedded client.
#include "im/local/LocalImClient.h"

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/LocalImStore.h"
#include "im/local/ImJson.h"

namespace {

// Names the entry in the user's store; the ids sit in an array under "ids". Changing either name
// would lose the choices already saved.
const char kIgnoredGroups[] = "ignoredGroups";

} // namespace

// Runs an operation later and passes on its result: login check, operation, onSuccess, then done.
// Its body is in this source file, so other files cannot instantiate it for new types.
template <class T>
void LocalImClient::call(std::function<ImError(T *)> operation, ImCompletion<T> done,
                         std::function<void(const T &)> onSuccess)
{
    // The functions are copied into the task, so they must themselves capture by value whatever
    // belongs to the caller.
    later([this, operation, done, onSuccess] {
        // Value-initialised, so a completion that gets an error before the operation ran sees an
        // empty result instead of random values.
        T result{};
        // Login is tested when the task runs, so a logoff after the request still leads to
        // UserNotLoggedIn.
        const ImError error = isLoggedIn() ? operation(&result) : ImError(ImErrorCode::UserNotLoggedIn);
        // Caches and listeners come before the completion, so a completion that calls groupList()
        // or buddyList() sees the new state.
        if (!error && onSuccess)
            onSuccess(result);
        if (done)
            done(result, error);
    });
}

// The same order as call(), with nothing to hand over but the error.
void LocalImClient::callDone(std::function<ImError()> operation, ImDone done, std::function<void()> onSuccess)
{
    later([this, operation, done, onSuccess] {
        // An operation may use the user name freely, because it is not entered without a login.
        const ImError error = isLoggedIn() ? operation() : ImError(ImErrorCode::UserNotLoggedIn);
        if (!error && onSuccess)
            onSuccess();
        if (done)
            done(error);
    });
}

// ---- groups

QStringList LocalImClient::ignoredGroupIds() const
{
    // Without a store, or with nothing saved yet, the list is empty and notifications count as
    // enabled for each group.
    return m_store ? ImJson::toStrings(m_store->setting(QLatin1String(kIgnoredGroups))["ids"].toArray())
                   : QStringList();
}

// Being ignored is a setting of this device's user store and not part of what the service returns,
// so the flag is set on the way out.
ImGroup LocalImClient::withLocalFlags(ImGroup group) const
{
    group.isPushNotificationEnabled = !ignoredGroupIds().contains(group.groupId);
    return group;
}

// Keeps one entry per group id. A known group is overwritten whatever its occupants are.
void LocalImClient::updateGroupCache(const ImGroup &group)
{
    // The loop variable is a non-const reference because the entry is replaced in place, which
    // also keeps the group's position in the list.
    for (ImGroup &known : m_groups) {
        if (known.groupId == group.groupId) {
            known = group;
            return;
        }
    }
    // A group seen from outside stays out of the user's list: for user a, a group with occupants b
    // and c is not added.
    if (group.occupants.contains(m_username))
        m_groups.append(group);
}

QList<ImGroup> LocalImClient::groupList() const
{
    QList<ImGroup> list;
    // The flag is computed per group at each call, so ignoring a group takes effect without
    // touching the cache.
    for (const ImGroup &group : m_groups)
        list.append(withLocalFlags(group));
    return list;
}

void LocalImClient::fetchMyGroups(ImCompletion<QList<ImGroup>> done)
{
    call<QList<ImGroup>>(
        [this](QList<ImGroup> *groups) {
            // The cache is replaced as a whole, so groups the user no longer belongs to disappear.
            // groupList() then supplies the result with the local flags, which is why the
            // assignment comes first.
            m_groups = m_service.groupsOf(m_username);
            *groups = groupList();
            return ImError();
        },
        done, [this](const QList<ImGroup> &groups) {
            notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groups, {}); });
        });
}

// With members the answer also refreshes the cache; without them it is for the caller alone.
void LocalImClient::fetchGroupInfo(const QString &groupId, bool includeMembers, ImCompletion<ImGroup> done)
{
    call<ImGroup>(
        [this, groupId, includeMembers](ImGroup *group) {
            const ImError error = m_service.group(m_username, groupId, group);
            // The shortened form lists just the owner. It must not reach the cache, where it would
            // replace the full list of occupants.
            if (!error && !includeMembers)
                group->occupants = {group->owner};
            *group = withLocalFlags(*group);
            return error;
        },
        done, [this, includeMembers](const ImGroup &group) {
            // The short form is kept out here, and so are groups the user is not in.
            if (includeMembers && group.occupants.contains(m_username))
                updateGroupCache(group);
        });
}

void LocalImClient::createGroup(const QString &subject, const QString &description, const QStringList &invitees,
                                const QString &welcomeMessage, const ImGroupStyleSetting &setting,
                                ImCompletion<ImGroup> done)
{
    // The draft carries the caller's wishes; the finished group comes back from the service
    // through the result pointer.
    ImGroup draft;
    draft.subject = subject;
    draft.description = description;
    draft.occupants = invitees;
    draft.setting = setting;
    call<ImGroup>([this, draft, welcomeMessage](ImGroup *group) {
        return m_service.createGroup(m_username, draft, welcomeMessage, group);
    },
                  done, [this](const ImGroup &group) {
                      // The cache is updated first because the next line sends the list built from
                      // it.
                      updateGroupCache(group);
                      notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
                  });
}

void LocalImClient::addOccupants(const QStringList &usernames, const QString &groupId, const QString &welcomeMessage,
                                 ImCompletion<ImGroup> done)
{
    // Captures by value, since the parameters are references that may be gone when the task runs.
    // The methods below do the same.
    call<ImGroup>([=, this](ImGroup *group) {
        return m_service.addOccupants(m_username, groupId, usernames, welcomeMessage, group);
    },
                  done, [this](const ImGroup &group) { updateGroupCache(group); });
}

void LocalImClient::removeOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>([=, this](ImGroup *group) { return m_service.removeOccupants(m_username, groupId, usernames, group); },
                  done, [this](const ImGroup &group) { updateGroupCache(group); });
}

// Blocking members of a group is a ban in the service; the group it returns replaces the cached
// one.
void LocalImClient::blockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>([=, this](ImGroup *group) { return m_service.banOccupants(m_username, groupId, usernames, group); },
                  done, [this](const ImGroup &group) { updateGroupCache(group); });
}

void LocalImClient::unblockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>([=, this](ImGroup *group) { return m_service.unbanOccupants(m_username, groupId, usernames, group); },
                  done, [this](const ImGroup &group) { updateGroupCache(group); });
}

// Ban lists are for the owner. The service is asked for the whole group, and the list is taken
// from it.
void LocalImClient::fetchGroupBans(const QString &groupId, ImCompletion<QStringList> done)
{
    call<QStringList>(
        [this, groupId](QStringList *bans) {
            ImGroup group;
            const ImError error = m_service.group(m_username, groupId, &group);
            if (error)
                return error;
            // Being able to read the group is not enough: a member who is not the owner gets
            // PermissionDenied and an empty list.
            if (group.owner != m_username)
                return ImError(ImErrorCode::PermissionDenied);
            *bans = group.bans;
            // Done inside the operation because the success function would receive just the bans,
            // not the group they came from.
            updateGroupCache(group);
            return ImError();
        },
        done);
}

// Removes the group in the service first; the local steps follow if that succeeded, so a refusal
// leaves list and conversation intact.
void LocalImClient::destroyGroup(const QString &groupId, ImDone done)
{
    callDone([this, groupId] { return m_service.destroyGroup(m_username, groupId); }, done, [this, groupId] {
        m_groups.removeIf([&](const ImGroup &g) { return g.groupId == groupId; });
        // Whether the chat history goes too is the user's option, and it is read when the group is
        // gone, not when the request was made.
        if (isDeleteConversationWhenLeaveGroup())
            removeConversation(groupId, true, true);
        // Sent last, so the list no longer holds the group.
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
    });
}

void LocalImClient::leaveGroup(const QString &groupId, ImDone done)
{
    callDone([this, groupId] { return m_service.leaveGroup(m_username, groupId); }, done, [this, groupId] {
        // Copied before the removal below, because listeners are to be told which group was left,
        // with its details.
        ImGroup left;
        for (const ImGroup &g : std::as_const(m_groups)) {
            if (g.groupId == groupId)
                left = g;
        }
        // If the group was not cached the copy is a default one, so the id is set in either case.
        left.groupId = groupId;
        m_groups.removeIf([&](const ImGroup &g) { return g.groupId == groupId; });
        if (isDeleteConversationWhenLeaveGroup())
            removeConversation(groupId, true, true);
        // The departure is reported before the shortened list, so a listener can react to the
        // group before its row vanishes.
        notifyChat([&](ImChatListener *l) { l->didLeaveGroup(left, ImLeaveReason::UserLeft, {}); });
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
    });
}

void LocalImClient::changeGroupSubject(const QString &subject, const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>([=, this](ImGroup *group) { return m_service.changeGroupSubject(m_username, groupId, subject, group); },
                  done, [this](const ImGroup &group) {
                      updateGroupCache(group);
                      // Listeners get the group with this device's push flag, which the service's
                      // answer does not contain.
                      notifyChat([&](ImChatListener *l) { l->groupDidUpdateInfo(withLocalFlags(group), {}); });
                  });
}

// Blocking a whole group is one switch in the service; unblockGroup() sends the opposite value.
void LocalImClient::blockGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>([=, this](ImGroup *group) { return m_service.setGroupBlocked(m_username, groupId, true, group); },
                  done, [this](const ImGroup &group) { updateGroupCache(group); });
}

void LocalImClient::unblockGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>([=, this](ImGroup *group) { return m_service.setGroupBlocked(m_username, groupId, false, group); },
                  done, [this](const ImGroup &group) { updateGroupCache(group); });
}

// Changes a setting in the user's store without asking the service. The result is the complete
// list after the change.
void LocalImClient::ignoreGroupPushNotification(const QString &groupId, bool ignore, ImCompletion<QStringList> done)
{
    call<QStringList>(
        [this, groupId, ignore](QStringList *ids) {
            if (groupId.isEmpty())
                return ImError(ImErrorCode::InvalidParameter);
            *ids = ignoredGroupIds();
            // Removing first keeps the ids unique. With g1 and g2 ignored, ignoring g1 again gives
            // g2, g1, while ignore set to false leaves g2. Removing an id that is not there
            // changes nothing.
            ids->removeAll(groupId);
            if (ignore)
                ids->append(groupId);
            m_store->setSetting(QLatin1String(kIgnoredGroups), {{"ids", ImJson::fromStrings(*ids)}});
            return ImError();
        },
        done, [this](const QStringList &ids) {
            notifyChat([&](ImChatListener *l) { l->didIgnoreGroupPushNotification(ids, {}); });
        });
}

void LocalImClient::fetchPublicGroups(const QString &cursor, int pageSize, ImCompletion<ImGroupPage> done)
{
    // The service does the paging here, and cursor and size pass through unchanged; the chat room
    // methods below cut their pages themselves.
    call<ImGroupPage>([=, this](ImGroupPage *page) {
        *page = m_service.publicGroups(cursor, pageSize);
        return ImError();
    },
                      done);
}

void LocalImClient::searchPublicGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    call<ImGroup>(
        [=, this](ImGroup *group) {
            const ImError error = m_service.group(m_username, groupId, group);
            // A group that exists but is not public is reported as GroupNotFound, even when the
            // user is allowed to read it.
            if (!error && !group->isPublic)
                return ImError(ImErrorCode::GroupNotFound);
            // A refusal becomes GroupNotFound as well, so both cases look alike in the error code;
            // other errors pass through.
            return error.is(ImErrorCode::PermissionDenied) ? ImError(ImErrorCode::GroupNotFound) : error;
        },
        done);
}

void LocalImClient::joinPublicGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    // The service adds the user and returns the group, so the cache can take it as a group of the
    // user's own before the list goes out.
    call<ImGroup>([=, this](ImGroup *group) { return m_service.joinPublicGroup(m_username, groupId, group); }, done,
                  [this](const ImGroup &group) {
                      updateGroupCache(group);
                      notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
                  });
}

void LocalImClient::applyJoinPublicGroup(const QString &groupId, const QString &groupName, const QString &message,
                                         ImCompletion<ImGroup> done)
{
    Q_UNUSED(groupName); // the service names the group itself
    // An application is not yet a membership, so there is no success function and the group list
    // stays as it is.
    call<ImGroup>([=, this](ImGroup *group) { return m_service.applyToGroup(m_username, groupId, message, group); },
                  done);
}

void LocalImClient::acceptJoinApplication(const QString &groupId, const QString &applicant, ImDone done)
{
    // The answer brings no group back although an accepted applicant changes one, so the cached
    // data is refreshed from the service.
    callDone([=, this] { return m_service.answerApplication(m_username, groupId, applicant, true, QString()); }, done,
             [this] { refreshFromService(); });
}

void LocalImClient::rejectJoinApplication(const QString &groupId, const QString &applicant, const QString &reason,
                                          ImDone done)
{
    // A rejection leaves the occupants as they were, so no refresh is needed.
    callDone([=, this] { return m_service.answerApplication(m_username, groupId, applicant, false, reason); }, done);
}

// ---- chat rooms

void LocalImClient::joinChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done)
{
    // The cached copy is what chatroom() returns until the room is left or fetched again.
    call<ImChatroom>([=, this](ImChatroom *room) { return m_service.joinChatroom(m_username, chatroomId, room); },
                     done, [this](const ImChatroom &room) { m_chatrooms.insert(room.chatroomId, room); });
}

void LocalImClient::leaveChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done)
{
    call<ImChatroom>([=, this](ImChatroom *room) { return m_service.leaveChatroom(m_username, chatroomId, room); },
                     done, [this](const ImChatroom &room) { m_chatrooms.remove(room.chatroomId); });
}

void LocalImClient::fetchChatroomInfo(const QString &chatroomId, ImCompletion<ImChatroom> done)
{
    call<ImChatroom>([=, this](ImChatroom *room) { return m_service.chatroomInfo(chatroomId, room); }, done,
                     [this](const ImChatroom &room) {
                         // Looking at a room must not make it appear joined, so just an existing
                         // entry is renewed.
                         if (m_chatrooms.contains(room.chatroomId))
                             m_chatrooms.insert(room.chatroomId, room);
                     });
}

void LocalImClient::fetchChatroomOccupants(const QString &chatroomId, const QString &cursor, int pageSize,
                                           ImCompletion<ImOccupantPage> done)
{
    call<ImOccupantPage>(
        [=, this](ImOccupantPage *page) {
            // The service returns all occupants and the page is cut here. The list is read anew
            // for each page, so people joining or leaving in between can shift the positions.
            QStringList all;
            if (ImError error = m_service.chatroomOccupants(chatroomId, &all))
                return error;
            bool ok = true;
            // The cursor is a start index written as a decimal number, and empty means the
            // beginning. Text such as "abc" clears ok and is refused, as is a negative number.
            const int start = cursor.isEmpty() ? 0 : cursor.toInt(&ok);
            if (!ok || start < 0)
                return ImError(ImErrorCode::InvalidParameter);
            // A page size of zero or less asks for everything from the start index on.
            const int size = pageSize > 0 ? pageSize : int(all.size());
            // mid() cuts at the end of the list, and a start beyond it gives an empty page instead
            // of an error.
            page->occupants = all.mid(start, size);
            // An empty cursor marks the last page. With 5 occupants and size 2, cursor "2" returns
            // the items at 2 and 3 and the new cursor "4"; that one returns the item at 4 and, as
            // 6 is not below 5, no further cursor.
            if (start + size < all.size())
                page->cursor = QString::number(start + size);
            return ImError();
        },
        done);
}

void LocalImClient::fetchChatrooms(const QString &cursor, int pageSize, ImCompletion<ImChatroomPage> done)
{
    call<ImChatroomPage>(
        [=, this](ImChatroomPage *page) {
            // Pages are cut as for the occupants. With 3 rooms and page size 0 the size becomes 3,
            // the page holds all rooms and the cursor stays empty.
            const QList<ImChatroom> all = m_service.chatrooms();
            bool ok = true;
            const int start = cursor.isEmpty() ? 0 : cursor.toInt(&ok);
            if (!ok || start < 0)
                return ImError(ImErrorCode::InvalidParameter);
            const int size = pageSize > 0 ? pageSize : int(all.size());
            page->chatrooms = all.mid(start, size);
            if (start + size < all.size())
                page->cursor = QString::number(start + size);
            return ImError();
        },
        done);
}

ImChatroom LocalImClient::chatroom(const QString &chatroomId) const
{
    // Answers from the cache alone, so a room that was not joined comes back with its id and
    // defaults in the other fields.
    if (m_chatrooms.contains(chatroomId))
        return m_chatrooms.value(chatroomId);
    ImChatroom room;
    room.chatroomId = chatroomId;
    return room;
}

// ---- buddies and blacklist

void LocalImClient::fetchBuddyList(ImCompletion<QList<ImBuddy>> done)
{
    // Replaces the cached list without notifying listeners; the completion is where the caller
    // learns of it.
    call<QList<ImBuddy>>([this](QList<ImBuddy> *list) {
        *list = m_service.buddiesOf(m_username);
        return ImError();
    },
                         done, [this](const QList<ImBuddy> &list) { m_buddies = list; });
}

void LocalImClient::addBuddy(const QString &username, const QString &message, ImDone done)
{
    // Sends the request and leaves the cached buddies alone; acceptBuddyRequest() is the
    // counterpart on the receiving side.
    callDone([=, this] { return m_service.addBuddy(m_username, username, message); }, done);
}

void LocalImClient::removeBuddy(const QString &username, bool removeFromRemote, ImDone done)
{
    // The service is asked to remove the buddy whatever this flag says, so there is no removal on
    // this device alone.
    Q_UNUSED(removeFromRemote);
    callDone([=, this] { return m_service.removeBuddy(m_username, username); }, done, [this, username] {
        // Read back from the service rather than edited here, so the list matches what the service
        // now holds.
        m_buddies = m_service.buddiesOf(m_username);
        // Names the user the change is about; the last argument is false for a removal and true
        // where a buddy was added.
        notifyChat([&](ImChatListener *l) { l->didUpdateBuddyList(m_buddies, {username}, false); });
    });
}

void LocalImClient::acceptBuddyRequest(const QString &username, ImDone done)
{
    callDone([=, this] { return m_service.answerBuddyRequest(m_username, username, true, QString()); }, done,
             [this, username] {
                 // The list is fetched before either notice, so a listener reacting to the
                 // acceptance already finds the new buddy through buddyList().
                 m_buddies = m_service.buddiesOf(m_username);
                 notifyChat([&](ImChatListener *l) { l->didAcceptBuddySucceed(username); });
                 notifyChat([&](ImChatListener *l) { l->didUpdateBuddyList(m_buddies, {username}, true); });
             });
}

void LocalImClient::rejectBuddyRequest(const QString &username, const QString &reason, ImDone done)
{
    // Rejecting adds nobody, so neither list nor listeners are touched.
    callDone([=, this] { return m_service.answerBuddyRequest(m_username, username, false, reason); }, done);
}

void LocalImClient::fetchBlockedList(ImCompletion<QStringList> done)
{
    // The fetched list replaces the cached one quietly; the update notice is kept for changes made
    // by blocking and unblocking.
    call<QStringList>([this](QStringList *list) {
        *list = m_service.blockedOf(m_username);
        return ImError();
    },
                      done, [this](const QStringList &list) { m_blocked = list; });
}

void LocalImClient::blockBuddy(const QString &username, int relationship, ImDone done)
{
    Q_UNUSED(relationship); // both directions are blocked
    callDone([=, this] { return m_service.setBlocked(m_username, username, true); }, done, [this] {
        // Reading the list back covers the case where the user was already blocked: the service's
        // own list is taken over, with no second entry added here.
        m_blocked = m_service.blockedOf(m_username);
        notifyChat([&](ImChatListener *l) { l->didUpdateBlockedList(m_blocked); });
    });
}

void LocalImClient::unblockBuddy(const QString &username, ImDone done)
{
    // The same service call as for blocking with the flag turned round, followed by the same
    // reread and notice.
    callDone([=, this] { return m_service.setBlocked(m_username, username, false); }, done, [this] {
        m_blocked = m_service.blockedOf(m_username);
        notifyChat([&](ImChatListener *l) { l->didUpdateBlockedList(m_blocked); });
    });
}

void LocalImClient::fetchRobots(ImCompletion<QList<ImRobot>> done)
{
    // Robots are the same for each user, so no user name is passed, though the call still needs a
    // login.
    call<QList<ImRobot>>([this](QList<ImRobot> *list) {
        *list = m_service.robots();
        return ImError();
    },
                         done, [this](const QList<ImRobot> &list) { m_robots = list; });
}

// ---- calls

void LocalImClient::addListener(ImCallListener *listener)
{
    // Call listeners have a set of their own, so registering here does not subscribe the object to
    // chat events.
    m_callListeners.add(listener);
}

void LocalImClient::removeListener(ImCallListener *listener)
{
    m_callListeners.remove(listener);
}

ImCallSession LocalImClient::makeCall(const QString &username, ImCallType type, int timeoutSeconds, ImError *error)
{
    ImCallSession session;
    // Runs directly, not through later(), because the caller needs the session id as the return
    // value.
    ImError result = isLoggedIn() ? m_service.makeCall(m_username, username, type, timeoutSeconds, &session)
                                  : ImError(ImErrorCode::UserNotLoggedIn);
    // An error converts to true, so this branch is the success case. The session is cached so that
    // muting, frames and statistics can find it; after a failure it is reset, lest a half-filled
    // one be returned.
    if (!result)
        m_calls.insert(session.sessionId, session);
    else
        session = {};
    // Callers not interested in the reason may pass null.
    if (error)
        *error = result;
    return session;
}

ImError LocalImClient::answerCall(const QString &sessionId)
{
    // The service decides whether this user may answer; the cached session is not edited in this
    // method.
    return isLoggedIn() ? m_service.answerCall(m_username, sessionId) : ImError(ImErrorCode::UserNotLoggedIn);
}

ImError LocalImClient::endCall(const QString &sessionId, ImCallEndReason reason)
{
    // Checked ahead of the login, so an empty id gives InvalidParameter even when nobody is logged
    // in.
    if (sessionId.isEmpty())
        return ImError(ImErrorCode::InvalidParameter);
    return isLoggedIn() ? m_service.endCall(m_username, sessionId, reason) : ImError(ImErrorCode::UserNotLoggedIn);
}

// Muting is a note on the cached session; the service is not told.
ImError LocalImClient::markCallSession(const QString &sessionId, bool muted)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return ImError(ImErrorCode::CallNotFound);
    it->isMuted = muted;
    return {};
}

// Accepts frames for video calls held in the cache and keeps their size, not the picture.
ImError LocalImClient::processCameraFrame(const QString &sessionId, const QByteArray &frame, int width, int height)
{
    auto it = m_calls.constFind(sessionId);
    if (it == m_calls.constEnd())
        return ImError(ImErrorCode::CallNotFound);
    // An empty frame or a size of zero or less is refused, so the recorded sizes stay positive.
    if (it->type != ImCallType::Video || frame.isEmpty() || width <= 0 || height <= 0)
        return ImError(ImErrorCode::InvalidParameter);
    // Each frame overwrites the size before it, so a change of resolution during the call shows in
    // the next statistics.
    m_frameSizes.insert(sessionId, {width, height});
    return {};
}

std::optional<ImCallSession> LocalImClient::callSession(const QString &sessionId) const
{
    auto it = m_calls.constFind(sessionId);
    if (it == m_calls.constEnd())
        return std::nullopt;
    // Copied out of the map, so the result stays valid when the entry is later changed or removed.
    return *it;
}

ImCallStatistics LocalImClient::statistics(const QString &sessionId) const
{
    ImCallStatistics stats;
    const auto session = callSession(sessionId);
    // Calls that are unknown, not yet accepted or without video get default figures; frames handed
    // over earlier do not count until the call is accepted.
    if (!session || session->status != ImCallStatus::Accepted || session->type != ImCallType::Video)
        return stats;
    // No media flows here: the figures describe the last frame handed over.
    const auto size = m_frameSizes.value(sessionId, {352, 288});
    // After a frame of 640 by 480 these are 640 and 480 with rate 15. Before the first frame the
    // fallback of 352 by 288 is reported with rate 0.
    stats.videoWidth = size.first;
    stats.videoHeight = size.second;
    // The rate is a fixed figure, not a measurement: it tells whether a frame has been recorded
    // for the call.
    stats.frameRate = m_frameSizes.contains(sessionId) ? 15 : 0;
    return stats;
}

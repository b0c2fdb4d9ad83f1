#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <climits>
#include <map>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/SecureStore.h"
#include "tests/im/ImBackend.h"
#include "support/TestUtil.h"

class XmppTestServer;

// Failure messages show user names and texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Runs every queued event, including those queued by the events themselves.
inline void drainEvents()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Records what a client reports, and whether every report came on the main thread.
class RecordingListener : public ImChatListener, public ImCallListener
{
public:
    QStringList events;
    QList<ImMessage> received;
    QList<ImMessage> offline;
    QList<ImMessage> sent;
    QList<ImMessage> commands;
    QStringList acks;
    QList<ImCallSession> calls;
    QList<ImCallEndReason> callReasons;
    QList<ImError> sendErrors;
    bool offMainThread = false;

    void note(const QString &event)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
        events.append(event);
    }
    int count(const QString &event) const { return int(events.count(event)); }

    void willAutoLogin(const QVariantMap &, const ImError &error) override
    {
        note(QStringLiteral("willAutoLogin:%1").arg(error.code));
    }
    void didAutoLogin(const QVariantMap &, const ImError &error) override
    {
        note(QStringLiteral("didAutoLogin:%1").arg(error.code));
    }
    void didLoginFromOtherDevice() override { note(QStringLiteral("loginFromOtherDevice")); }
    void didRemovedFromServer() override { note(QStringLiteral("removedFromServer")); }
    void willAutoReconnect() override { note(QStringLiteral("reconnecting")); }
    void didAutoReconnectFinished(const ImError &error) override
    {
        note(QStringLiteral("reconnected:%1").arg(error.code));
    }
    void didConnectionStateChanged(ImConnectionState state) override
    {
        note(QStringLiteral("connection:%1").arg(int(state)));
    }
    void didSendMessage(const ImMessage &message, const ImError &error) override
    {
        note(QStringLiteral("sent"));
        sent.append(message);
        sendErrors.append(error);
    }
    void didFailToSendMessage(const QString &, const QString &, const ImError &error) override
    {
        note(QStringLiteral("failed:%1").arg(error.code));
    }
    void didReceiveMessage(const ImMessage &message) override
    {
        note(QStringLiteral("message"));
        received.append(message);
    }
    void didReceiveCmdMessage(const ImMessage &message) override
    {
        note(QStringLiteral("command"));
        commands.append(message);
    }
    void didReceiveOfflineMessages(const QList<ImMessage> &messages) override
    {
        note(QStringLiteral("offline"));
        offline += messages;
    }
    void didFinishedReceiveOfflineMessages() override { note(QStringLiteral("offlineDone")); }
    void didReceiveHasReadResponse(const QString &messageId, const QString &from) override
    {
        note(QStringLiteral("ack"));
        acks.append(messageId + QLatin1Char('/') + from);
    }
    void didMessageAttachmentsStatusChanged(const ImMessage &, const ImError &error) override
    {
        note(QStringLiteral("attachment:%1").arg(error.code));
    }
    void didUpdateConversationList(const QList<ImConversation> &) override { note(QStringLiteral("conversations")); }
    void didUnreadMessagesCountChanged() override { note(QStringLiteral("unread")); }
    void didReceiveBuddyRequest(const QString &username, const QString &message) override
    {
        note(QStringLiteral("buddyRequest:%1:%2").arg(username, message));
    }
    void didAcceptedByBuddy(const QString &username) override { note(QStringLiteral("acceptedBy:%1").arg(username)); }
    void didRejectedByBuddy(const QString &username) override { note(QStringLiteral("rejectedBy:%1").arg(username)); }
    void didReceiveApplyToJoinGroup(const QString &groupId, const QString &groupName, const QString &applicant,
                                    const QString &reason, const ImError &) override
    {
        note(QStringLiteral("apply:%1:%2:%3:%4").arg(groupId, groupName, applicant, reason));
    }
    void didReceiveAcceptApplyToJoinGroup(const QString &groupId, const QString &) override
    {
        note(QStringLiteral("applyAccepted:%1").arg(groupId));
    }
    void didReceiveRejectApplyToJoinGroup(const QString &groupId, const QString &, const QString &reason,
                                          const ImError &) override
    {
        note(QStringLiteral("applyRejected:%1:%2").arg(groupId, reason));
    }
    void didReceiveGroupInvitationFrom(const QString &groupId, const QString &inviter, const QString &) override
    {
        note(QStringLiteral("invited:%1:%2").arg(groupId, inviter));
    }
    void didLeaveGroup(const ImGroup &group, ImLeaveReason reason, const ImError &) override
    {
        note(QStringLiteral("leftGroup:%1:%2").arg(group.groupId).arg(int(reason)));
    }
    void beKickedOutFromChatroom(const ImChatroom &room, ImLeaveReason reason) override
    {
        note(QStringLiteral("kicked:%1:%2").arg(room.chatroomId).arg(int(reason)));
    }
    void chatroomOccupantDidJoin(const ImChatroom &room, const QString &username) override
    {
        note(QStringLiteral("roomJoined:%1:%2").arg(room.chatroomId, username));
    }
    void callSessionStatusChanged(const ImCallSession &session, ImCallEndReason reason, const ImError &) override
    {
        note(QStringLiteral("call:%1").arg(int(session.status)));
        calls.append(session);
        callReasons.append(reason);
    }
};

// The users of one test and their devices, each device with a recording listener on both
// managers and its own folder of one temporary directory. The backend carries them: the
// embedded service (with a manual clock and fault injection) or a private XMPP server shared
// by the whole test program, where each test's account names get a prefix of their own.
class ImWorld
{
public:
    explicit ImWorld(ImBackend backend = ImBackend::Local);
    ~ImWorld();

    // The account name on the backend of a test's user name ("1001" stays "1001" on the
    // embedded service; on a server it gets this test's prefix).
    QString id(const QString &name) const { return prefix + name; }
    QStringList ids(const QStringList &names) const;
    static QString passwordOf(const QString &account) { return account + QStringLiteral("-pw"); }

    // A device with a recording listener on both managers (not logged in).
    ImChatManager &newDevice(const QString &name);
    // A registered user logged in on a new device that has finished its first catch-up.
    ImChatManager &person(const QString &name);
    // The device's app quits and starts again on the same data folder, without listeners.
    std::unique_ptr<ImClient> restart(ImChatManager &client);

    RecordingListener &listenerOf(const ImChatManager &client);
    ImCallManager &callsOf(ImChatManager &client);
    QString dataDirOf(const ImChatManager &client) const;
    void removeDevice(ImChatManager &client);
    // Logs the test's user in with its password and waits for the first catch-up.
    ImError loginAs(ImChatManager &client, const QString &name);

    // The embedded service's own devices (fault injection, the manual clock, the screens).
    LocalImClient &device(const QString &name) { return local(newDevice(name)); }
    LocalImClient &user(const QString &name) { return local(person(name)); }
    static LocalImClient &local(ImChatManager &client);

    static ImError login(ImChatManager &client, const QString &name, const QString &password);
    static ImError logoff(ImChatManager &client);

    // Waits for an asynchronous call and gives its value and error.
    template <class T, class Start>
    static std::pair<T, ImError> await(Start start)
    {
        // Shared with the completion: an answer after the wait gave up must not write into
        // this frame once it is gone.
        struct State { std::pair<T, ImError> result{T(), ImError(ImErrorCode::ServerTimeout)}; bool finished = false; };
        const auto state = std::make_shared<State>();
        start([state](const T &value, const ImError &error) {
            state->result = {value, error};
            state->finished = true;
        });
        waitUntil([&] { return state->finished; }, kWaitMs);
        return state->result;
    }
    template <class Start>
    static ImError awaitDone(Start start)
    {
        const auto state = std::make_shared<std::pair<ImError, bool>>(ImError(ImErrorCode::ServerTimeout), false);
        start([state](const ImError &error) {
            *state = {error, true};
        });
        waitUntil([&] { return state->second; }, kWaitMs);
        return state->first;
    }

    QString writeImage(const QString &name, int width = 640, int height = 480);

    // Later than every message of a test, for loading a conversation from its newest.
    static constexpr qint64 kLatest = LLONG_MAX;
    // The longest a test waits for a backend's answer (a loaded machine slows a real server;
    // the wait ends at the answer).
    static constexpr int kWaitMs = 30000;

    const ImBackend backend;
    QTemporaryDir dir;
    ManualImClock clock;
    // The embedded service (none on a server).
    std::unique_ptr<LocalImService> service;
    // The test's account prefix (empty on the embedded service).
    QString prefix;
    // Each embedded device's secure store, by data folder: it outlives a restart.
    std::map<QString, std::unique_ptr<MemorySecureStore>> secureStores;
    // Devices go before their listeners.
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    std::vector<std::unique_ptr<ImClient>> devices;

private:
    std::unique_ptr<ImClient> makeClient(const QString &dataDir, bool registerAccount);
    ImChatManager &addDevice(const QString &name, bool registerAccount);
    XmppTestServer *m_server = nullptr;
};

// A suite of interface tests that runs on every backend of the program (IM_BACKEND_TEST_SUITE).
class ImBackendTest : public ::testing::TestWithParam<ImBackend>
{
protected:
    ImWorld world{GetParam()};
};

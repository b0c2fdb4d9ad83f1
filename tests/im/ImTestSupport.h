#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "support/TestUtil.h"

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

// One embedded service with a manual clock and any number of devices, each in its own
// folder of one temporary directory.
class ImWorld
{
public:
    ImWorld()
        : service(std::make_unique<LocalImService>(dir.filePath(QStringLiteral("service")), &clock))
    {
    }

    // A device with a recording listener on both managers.
    LocalImClient &device(const QString &name)
    {
        auto client = std::make_unique<LocalImClient>(*service, dir.filePath(QStringLiteral("devices/") + name));
        auto listener = std::make_unique<RecordingListener>();
        client->chatManager().addListener(static_cast<ImChatListener *>(listener.get()));
        client->callManager().addListener(static_cast<ImCallListener *>(listener.get()));
        devices.push_back(std::move(client));
        listeners.push_back(std::move(listener));
        return *devices.back();
    }
    RecordingListener &listenerOf(const LocalImClient &client)
    {
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].get() == &client)
                return *listeners[i];
        }
        throw std::logic_error("unknown device");
    }

    // A registered user logged in on a new device.
    LocalImClient &user(const QString &name)
    {
        service->registerUser(name, name + QStringLiteral("-pw"));
        LocalImClient &client = device(name);
        const ImError error = login(client, name, name + QStringLiteral("-pw"));
        if (error)
            throw std::runtime_error(error.description.toStdString());
        return client;
    }

    static ImError login(LocalImClient &client, const QString &name, const QString &password)
    {
        ImError result;
        bool finished = false;
        client.login(name, password, [&](const QVariantMap &, const ImError &error) {
            result = error;
            finished = true;
        });
        waitUntil([&] { return finished; });
        drainEvents();
        return result;
    }

    static ImError logoff(LocalImClient &client)
    {
        ImError result;
        bool finished = false;
        client.logoff(true, [&](const ImError &error) {
            result = error;
            finished = true;
        });
        waitUntil([&] { return finished; });
        return result;
    }

    // Waits for an asynchronous call and gives its value and error.
    template <class T, class Start>
    static std::pair<T, ImError> await(Start start)
    {
        std::pair<T, ImError> result;
        bool finished = false;
        start([&](const T &value, const ImError &error) {
            result = {value, error};
            finished = true;
        });
        waitUntil([&] { return finished; });
        return result;
    }
    template <class Start>
    static ImError awaitDone(Start start)
    {
        ImError result;
        bool finished = false;
        start([&](const ImError &error) {
            result = error;
            finished = true;
        });
        waitUntil([&] { return finished; });
        return result;
    }

    QString writeImage(const QString &name, int width = 640, int height = 480)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    QTemporaryDir dir;
    ManualImClock clock;
    std::unique_ptr<LocalImService> service;
    // Devices go before their listeners.
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    std::vector<std::unique_ptr<LocalImClient>> devices;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "im/ImError.h"

// Values fixed by the service: screens compare them with these numbers.
enum class ImConversationType : int { Chat = 0, GroupChat = 1, ChatRoom = 2 };
enum class ImBodyType : int { Text = 1, Image = 2, Video = 3, Location = 4, Voice = 5, Command = 6 };
enum class ImDeliveryState : int { Pending = 0, Delivering = 1, Delivered = 2, Failed = 3 };
enum class ImDownloadStatus : int { Downloading = 0, Succeeded = 1, Failed = 2, Pending = 3 };
enum class ImGroupStyle : int {
    PrivateOnlyOwnerInvite = 0,
    PrivateMemberCanInvite = 1,
    PublicJoinNeedApproval = 2,
    PublicOpenJoin = 3,
};
enum class ImConnectionState : int { Connected = 0, Disconnected = 1 };
// Why the user is no longer in a group or a chat room.
enum class ImLeaveReason : int { UserLeft = 0, BeRemoved = 1, Destroyed = 2 };

struct ImMessageBody
{
    ImBodyType type = ImBodyType::Text;
    QString text;   // text body
    QString action; // command body
    // Attachments (image, video, voice). displayName is what the sender called the file;
    // it is shown, never used as a file name.
    QString displayName;
    QString localPath;
    QString thumbnailLocalPath;
    QString remoteKey;
    QString thumbnailRemoteKey;
    ImDownloadStatus downloadStatus = ImDownloadStatus::Succeeded;
    ImDownloadStatus thumbnailDownloadStatus = ImDownloadStatus::Succeeded;
    qint64 fileLength = 0;
    int duration = 0; // seconds, voice and video
    int width = 0;
    int height = 0;
    double compressionQuality = 1.0; // image JPEG quality when sending
    // Location body
    double latitude = 0;
    double longitude = 0;
    QString address;

    static ImMessageBody textBody(const QString &text);
    static ImMessageBody commandBody(const QString &action);
    static ImMessageBody imageBody(const QString &localPath, const QString &displayName, double quality = 1.0);
    static ImMessageBody voiceBody(const QString &localPath, const QString &displayName, int duration);
    static ImMessageBody videoBody(const QString &localPath, const QString &displayName, int duration);
    static ImMessageBody locationBody(double latitude, double longitude, const QString &address);
    bool hasAttachment() const;
};

struct ImMessage
{
    QString messageId;
    QString from;
    QString to;
    QString conversationChatter; // the other user, the group id or the chat-room id
    ImConversationType messageType = ImConversationType::Chat;
    QString groupSenderName; // sender inside a group or chat room
    qint64 timestamp = 0;    // milliseconds since 1970
    bool isRead = false;
    bool isReadAcked = false;
    ImDeliveryState deliveryState = ImDeliveryState::Pending;
    bool requireEncryption = false;
    QVariantMap ext;
    QList<ImMessageBody> bodies;

    // A message to a user, group or chat room with one body.
    static ImMessage make(const QString &receiver, ImConversationType type, const ImMessageBody &body,
                          const QVariantMap &ext = {});
};

struct ImConversation
{
    QString chatter;
    ImConversationType type = ImConversationType::Chat;
    QVariantMap ext;
    std::optional<ImMessage> latestMessage;
    int unreadCount = 0;
};

struct ImGroupStyleSetting
{
    ImGroupStyle style = ImGroupStyle::PrivateOnlyOwnerInvite;
    int maxUsersCount = 200;
};

struct ImGroup
{
    QString groupId;
    QString subject;
    QString description;
    QString owner;
    QStringList occupants; // owner first
    QStringList bans;
    ImGroupStyleSetting setting;
    bool isPublic = false;
    bool isPushNotificationEnabled = true;
    bool isBlocked = false;

    int occupantsCount() const { return int(occupants.size()); }
};

struct ImGroupPage
{
    QList<ImGroup> groups;
    QString cursor; // empty after the last page
};

struct ImChatroom
{
    QString chatroomId;
    QString subject;
    QString description;
    QString owner;
    int maxOccupantsCount = 0;
    int occupantsCount = 0;
};

struct ImChatroomPage
{
    QList<ImChatroom> chatrooms;
    QString cursor;
};

struct ImOccupantPage
{
    QStringList occupants;
    QString cursor;
};

struct ImBuddy
{
    QString username;
    int followState = 0; // 0 both ways
    bool isPendingApproval = false;
};

struct ImRobot
{
    QString username;
    QString nickname;
};

struct ImPushOptions
{
    QString nickname;
    int displayStyle = 0;     // 0 simple banner, 1 with details
    int noDisturbStatus = 2;  // 0 all day, 1 between the hours, 2 off
    int noDisturbStart = -1;  // hour
    int noDisturbEnd = -1;    // hour
};

// A group application or invitation waiting for an answer.
struct ImGroupApplication
{
    QString groupId;
    QString groupSubject;
    QString applicant;
    QString reason;
};

enum class ImCallType : int { Voice = 0, Video = 1 };
// 5: set up and ringing; 6: accepted; 0: ended.
enum class ImCallStatus : int { Disconnected = 0, Connecting = 1, Connected = 5, Accepted = 6 };
enum class ImCallEndReason : int { Hangup = 0, NoResponse = 1, Busy = 2, HangupByUser = 3, Reject = 4, Failed = 5 };

struct ImCallSession
{
    QString sessionId;
    QString remoteUsername;
    ImCallType type = ImCallType::Voice;
    ImCallStatus status = ImCallStatus::Disconnected;
    int connectType = 1; // 1 direct, 2 relayed
    bool isIncoming = false;
    bool isMuted = false;
    qint64 startTime = 0; // ms when accepted
};

struct ImCallStatistics
{
    int videoWidth = 0;
    int videoHeight = 0;
    int timeDelay = 0;
    int frameRate = 0;
    int lostCount = 0;
    int localBitrate = 0;
    int remoteBitrate = 0;
};

// Completions always run on the main thread.
template <class T>
using ImCompletion = std::function<void(const T &, const ImError &)>;
using ImDone = std::function<void(const ImError &)>;

#include <QMetaType>
// Call records travel as notification objects.
Q_DECLARE_METATYPE(ImMessage)

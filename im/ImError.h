#pragma once

#include <QString>

// Error codes of the instant-messaging client. The ones screens tell apart keep the
// numbers the service gives them; the rest are this layer's own.
enum class ImErrorCode : int {
    None = 0,
    General = 1,
    UserNotFound = 404,
    UserNotLoggedIn = 1002,
    ServerNotReachable = 1003,
    ServerTimeout = 1004,
    AuthenticationFailed = 1005,
    MessageForbiddenWords = 1014,
    NetworkUnavailable = 1036,
    ChatroomAlreadyJoined = 1041,
    InvalidParameter = 2001,
    PermissionDenied = 2002,
    GroupNotFound = 2003,
    GroupMemberLimit = 2004,
    MemberBanned = 2005,
    BlockedByUser = 2006,
    ChatroomNotFound = 2007,
    AttachmentDownloadFailed = 2008,
    CallNotFound = 2009,
    AlreadyMember = 2010,
    UserAlreadyExists = 2011,
    NotMember = 2012,
    AlreadyLoggedIn = 2013,
};

// An error of the client; code None means success.
struct ImError
{
    int code = 0;
    QString description;

    ImError() = default;
    ImError(ImErrorCode c, const QString &text = {});

    bool isError() const { return code != 0; }
    explicit operator bool() const { return isError(); }
    bool is(ImErrorCode c) const { return code == static_cast<int>(c); }
};

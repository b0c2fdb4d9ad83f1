/*
 * Pairs an error number with a readable text. The constructor keeps the caller's text and falls
 * back to the English wording of the switch when that text is empty. Tests on an error go through
 * the number, so changed wording has no effect on isError() or is().
 */
#include "im/ImError.h"

namespace {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a newly added code that lacks a text.
QString defaultDescription(ImErrorCode code)
{
    switch (code) {
    // Success has no text, so ImError(ImErrorCode::None) carries the same values as a
    // default-constructed ImError.
    case ImErrorCode::None: return {};
    case ImErrorCode::General: return QStringLiteral("Operation failed");
    case ImErrorCode::UserNotFound: return QStringLiteral("User does not exist");
    case ImErrorCode::UserNotLoggedIn: return QStringLiteral("User is not logged in");
    case ImErrorCode::ServerNotReachable: return QStringLiteral("Server is not reachable");
    case ImErrorCode::ServerTimeout: return QStringLiteral("Server timed out");
    case ImErrorCode::AuthenticationFailed: return QStringLiteral("Wrong user name or password");
    case ImErrorCode::MessageForbiddenWords: return QStringLiteral("Message contains forbidden words");
    case ImErrorCode::NetworkUnavailable: return QStringLiteral("Network is unavailable");
    case ImErrorCode::ChatroomAlreadyJoined: return QStringLiteral("Already a member of the chat room");
    case ImErrorCode::InvalidParameter: return QStringLiteral("Invalid parameter");
    case ImErrorCode::PermissionDenied: return QStringLiteral("Permission denied");
    case ImErrorCode::GroupNotFound: return QStringLiteral("Group does not exist");
    case ImErrorCode::GroupMemberLimit: return QStringLiteral("Group is full");
    case ImErrorCode::MemberBanned: return QStringLiteral("Member is banned from the group");
    case ImErrorCode::BlockedByUser: return QStringLiteral("Blocked by the receiver");
    case ImErrorCode::ChatroomNotFound: return QStringLiteral("Chat room does not exist");
    case ImErrorCode::AttachmentDownloadFailed: return QStringLiteral("Attachment download failed");
    case ImErrorCode::CallNotFound: return QStringLiteral("Call does not exist");
    case ImErrorCode::AlreadyMember: return QStringLiteral("Already a member");
    case ImErrorCode::UserAlreadyExists: return QStringLiteral("User already exists");
    case ImErrorCode::NotMember: return QStringLiteral("Not a member");
    case ImErrorCode::AlreadyLoggedIn: return QStringLiteral("Already logged in");
    }
    // Reached when a number that matches no enumerator was cast to the enum.
    return QStringLiteral("Error");
}

} // namespace

// Not explicit, so a bare ImErrorCode converts where an ImError is expected.
// ImError(ImErrorCode::UserNotFound) gives code 404 and "User does not exist".
ImError::ImError(ImErrorCode c, const QString &text)
    : code(static_cast<int>(c))
    , description(text.isEmpty() ? defaultDescription(c) : text)
{
}

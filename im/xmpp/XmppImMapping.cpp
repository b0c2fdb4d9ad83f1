/*
 * Stateless translation between what XMPP stanzas carry and what the client works with: errors,
 * media types, download addresses, message ids and time stamps. errorOf reads the condition out of
 * a stanza and leaves the choice of error to errorForCondition. mediaTypeOf checks its guess
 * through bodyTypeOf, and isAllowedDownload compares addresses in the normal form built by
 * originOf. The message id functions accept a sender's id only after ImFiles::isSafeId and
 * otherwise hash a key, so the same input gives the same id each time.
 */
#include "im/xmpp/XmppImMapping.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include "im/local/ImJson.h"
#include "im/xmpp/XmlElement.h"
#include "im/xmpp/XmppStream.h"
#include "im/xmpp/XmppStreamConfig.h"

namespace XmppIm {

// Tests run from top to bottom and the first match wins. An empty condition means no error, and a
// condition without its own case becomes General with the condition kept as its detail.
ImError errorForCondition(const QString &condition, Target target)
{
    if (condition.isEmpty())
        return {};
    if (condition == QLatin1String("forbidden"))
        return ImError(target == Target::GroupJoin ? ImErrorCode::MemberBanned : ImErrorCode::PermissionDenied);
    if (condition == QLatin1String("not-allowed"))
        return ImError(ImErrorCode::PermissionDenied);
    // A members-only room refuses a join by someone never made a member (an approval group
    // the user has not been accepted to): that join is not permitted. Anything else the room
    // refuses for want of membership (a message from outside) is "not a member".
    if (condition == QLatin1String("registration-required"))
        return ImError(target == Target::GroupJoin ? ImErrorCode::PermissionDenied : ImErrorCode::NotMember);
    if (condition == QLatin1String("not-authorized"))
        return ImError(ImErrorCode::AuthenticationFailed);
    if (condition == QLatin1String("item-not-found") || condition == QLatin1String("gone")) {
        // The same condition names whatever the request was looking for. Chat and Other take the
        // default and report a missing user.
        switch (target) {
        case Target::Group:
        case Target::GroupJoin:
            return ImError(ImErrorCode::GroupNotFound);
        case Target::Chatroom:
            return ImError(ImErrorCode::ChatroomNotFound);
        default:
            return ImError(ImErrorCode::UserNotFound);
        }
    }
    // Has to stay ahead of the plain service-unavailable test below: for a chat the condition
    // reads as being blocked, for other targets as an unreachable server.
    if (condition == QLatin1String("service-unavailable") && target == Target::Chat)
        return ImError(ImErrorCode::BlockedByUser);
    if (condition == QLatin1String("remote-server-timeout"))
        return ImError(ImErrorCode::ServerTimeout);
    if (condition == QLatin1String("conflict"))
        return ImError(ImErrorCode::AlreadyMember);
    if (condition == QLatin1String("service-unavailable"))
        return ImError(ImErrorCode::ServerNotReachable);
    return ImError(ImErrorCode::General, condition);
}

ImError errorOf(const XmlElement &stanza, Target target)
{
    if (stanza.attribute(QStringLiteral("type")) != QLatin1String("error"))
        return {};
    const QString condition = XmppStream::errorCondition(stanza);
    return errorForCondition(condition.isEmpty() ? QStringLiteral("undefined-condition") : condition, target);
}

ImBodyType bodyTypeOf(const QString &mediaType, ImBodyType fallback)
{
    if (mediaType.startsWith(QLatin1String("image/")))
        return ImBodyType::Image;
    if (mediaType.startsWith(QLatin1String("video/")))
        return ImBodyType::Video;
    if (mediaType.startsWith(QLatin1String("audio/")))
        return ImBodyType::Voice;
    return fallback;
}

QString extensionOf(const QString &mediaType, ImBodyType type)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("image/jpeg"), QStringLiteral(".jpg")}, {QStringLiteral("image/png"), QStringLiteral(".png")},
        {QStringLiteral("image/gif"), QStringLiteral(".gif")},  {QStringLiteral("image/webp"), QStringLiteral(".webp")},
        {QStringLiteral("video/mp4"), QStringLiteral(".mp4")},  {QStringLiteral("video/quicktime"), QStringLiteral(".mov")},
        {QStringLiteral("audio/amr"), QStringLiteral(".amr")},  {QStringLiteral("audio/mpeg"), QStringLiteral(".mp3")},
        {QStringLiteral("audio/ogg"), QStringLiteral(".ogg")},  {QStringLiteral("audio/mp4"), QStringLiteral(".m4a")},
    };
    // Trimmed and lowercased to match the table's keys, so " Image/JPEG " still gives ".jpg".
    const auto it = known.constFind(mediaType.trimmed().toLower());
    if (it != known.constEnd())
        return *it;
    // Builds a sample attachment name and keeps what follows from its last dot, so the usual
    // extension for each body type is defined in ImFiles alone.
    const QString usual = ImFiles::attachmentFileName(QStringLiteral("x"), type);
    return usual.mid(usual.lastIndexOf(QLatin1Char('.')));
}

QString mediaTypeOf(const QString &path, ImBodyType type)
{
    const QString name = QMimeDatabase().mimeTypeForFile(path).name();
    // Text stands for "not image, video or audio" here. A PDF sent as Text keeps its detected
    // type, while a file sent as Image but not detected as one falls through to image/jpeg.
    if (bodyTypeOf(name, ImBodyType::Text) == type)
        return name;
    switch (type) {
    case ImBodyType::Image: return QStringLiteral("image/jpeg");
    case ImBodyType::Video: return QStringLiteral("video/mp4");
    case ImBodyType::Voice: return QStringLiteral("audio/amr");
    default: return QStringLiteral("application/octet-stream");
    }
}

QString originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        return {};
    // Writing the default port out makes equal origins equal strings: an https address on host
    // Files without a port ends in "files:443", just like one that names port 443.
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

bool isAllowedDownload(const QUrl &url, const QString &uploadOrigin)
{
    if (!url.isValid() || uploadOrigin.isEmpty() || !url.userInfo().isEmpty())
        return false;
    // A plain string comparison, so uploadOrigin has to be in the form originOf returns: lowercase
    // scheme and host, with the port spelled out.
    const QString origin = originOf(url);
    if (origin.isEmpty() || origin != uploadOrigin)
        return false;
    // Reached only once the origin matches. What remains is http, accepted for a loopback host
    // alone.
    if (url.scheme().toLower() == QLatin1String("https"))
        return true;
    return XmppStreamConfig::isLoopbackHost(url.host());
}

namespace {

// Gives 40 lowercase hex digits whatever characters the key holds. Changing the hash or a caller's
// key format changes the resulting ids, so messages stored under the old ones would no longer be
// recognised.
QString hashedId(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

QString messageIdFor(const QString &originId, const QString &fallbackKey)
{
    return ImFiles::isSafeId(originId) ? originId : hashedId(fallbackKey);
}

// The order of the list matters, since a new copy is stored under the first id. With a safe origin
// id "abc", stanza id "7" and no archive id, the result is "abc" followed by the hash of the
// sender, a slash and "7".
QStringList receivedMessageIds(const QString &originId, const QString &sender, const QString &stanzaId,
                               const QString &archivedBy, const QString &archiveId, bool fromArchive)
{
    QStringList ids;
    if (ImFiles::isSafeId(originId))
        ids << originId;
    // Both addresses are lowercased so that copies differing only in letter case share an id. The
    // sender is part of the key along with the archive's own id.
    if (!archivedBy.isEmpty() && !archiveId.isEmpty())
        ids << hashedId(QStringLiteral("stanza-id %1 %2 %3").arg(archivedBy.toLower(), sender.toLower(), archiveId));
    // Without a stanza id every message of the sender would share this one: only a last resort.
    const QString senderKey = hashedId(sender + QLatin1Char('/') + stanzaId);
    // The second half of the test guarantees at least one id even when the message came with none
    // at all.
    if (!stanzaId.isEmpty() || ids.isEmpty())
        ids << senderKey;
    // Added last because it serves only to find existing copies; its key must keep this exact
    // format to match them.
    if (fromArchive && !archiveId.isEmpty())
        ids << hashedId(sender + QLatin1Char('/') + stanzaId + archiveId);
    return ids;
}

QString offeredLimit(const XmlElement &field, int limit)
{
    const QList<XmlElement> options = field.childrenNamed(QStringLiteral("option"));
    if (options.isEmpty())
        return QString::number(limit);
    // -1 means nothing suitable found yet. With a limit of 150 and offers of 100, 200 and 500, 100
    // is too small, 200 is taken and 500 does not replace it. Values that are not numbers are
    // skipped.
    qint64 best = -1;
    for (const XmlElement &option : options) {
        bool ok = false;
        const qint64 value = option.childText(QStringLiteral("value")).trimmed().toLongLong(&ok);
        if (ok && value >= limit && (best < 0 || value < best))
            best = value;
    }
    return best < 0 ? QString() : QString::number(best);
}

qint64 parseStamp(const QString &stamp)
{
    // Tries the form with fractional seconds first, then the one without. One second past the
    // epoch gives 1000.
    QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(stamp, Qt::ISODate);
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

} // namespace XmppIm

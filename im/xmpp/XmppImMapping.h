#pragma once

#include <QString>
#include <QStringList>

#include "im/ImTypes.h"
#include "im/xmpp/XmppNamespaces.h"

class QUrl;
class XmlElement;

// The pure parts of the XMPP mapping: namespaces, errors, media types and the checks on what
// arrives from other users.
namespace XmppIm {

inline const QString kExtNs = QStringLiteral("urn:x-exh:im:0");
inline const QString kSidNs = QStringLiteral("urn:xmpp:sid:0");
inline const QString kMarkersNs = QStringLiteral("urn:xmpp:chat-markers:0");
inline const QString kCarbonsNs = QStringLiteral("urn:xmpp:carbons:2");
inline const QString kForwardNs = QStringLiteral("urn:xmpp:forward:0");
inline const QString kDelayNs = QStringLiteral("urn:xmpp:delay");
inline const QString kMamNs = QStringLiteral("urn:xmpp:mam:2");
inline const QString kRsmNs = QStringLiteral("http://jabber.org/protocol/rsm");
inline const QString kDataNs = QStringLiteral("jabber:x:data");
inline const QString &kRosterNs = XmppNs::roster;
inline const QString kBlockingNs = QStringLiteral("urn:xmpp:blocking");
inline const QString &kPingNs = XmppNs::ping;
inline const QString kHintsNs = QStringLiteral("urn:xmpp:hints");
inline const QString kOobNs = QStringLiteral("jabber:x:oob");
inline const QString kFileMetaNs = QStringLiteral("urn:xmpp:file:metadata:0");
inline const QString kThumbsNs = QStringLiteral("urn:xmpp:thumbs:1");
inline const QString kGeolocNs = QStringLiteral("http://jabber.org/protocol/geoloc");
inline const QString kUploadNs = QStringLiteral("urn:xmpp:http:upload:0");
inline const QString &kDiscoInfoNs = XmppNs::discoInfo;
inline const QString &kDiscoItemsNs = XmppNs::discoItems;
inline const QString kMucNs = QStringLiteral("http://jabber.org/protocol/muc");
inline const QString kMucUserNs = QStringLiteral("http://jabber.org/protocol/muc#user");
inline const QString kMucAdminNs = QStringLiteral("http://jabber.org/protocol/muc#admin");
inline const QString kMucOwnerNs = QStringLiteral("http://jabber.org/protocol/muc#owner");
inline const QString kPrivateNs = QStringLiteral("jabber:iq:private");
inline const QString kJingleMessageNs = QStringLiteral("urn:xmpp:jingle-message:0");

// What a request was about, for the errors that mean different things per target.
enum class Target { Chat, Group, GroupJoin, Chatroom, Other };

// The client's error for a stanza of type "error" (none for any other stanza).
ImError errorOf(const XmlElement &stanza, Target target);
ImError errorForCondition(const QString &condition, Target target);

// The body type a media type is carried as (Image for image/*, Video, Voice for audio/*).
ImBodyType bodyTypeOf(const QString &mediaType, ImBodyType fallback);
// A file-name extension for a media type; the body type's usual one for anything unknown.
QString extensionOf(const QString &mediaType, ImBodyType type);
// The media type sent for a local file of a body.
QString mediaTypeOf(const QString &path, ImBodyType type);

// "https://host:port" of an address (empty for anything but http/https with a host).
QString originOf(const QUrl &url);
// Attachment downloads: HTTPS from the upload service's origin only; plain HTTP only when
// that origin itself is plain HTTP on a loopback host (the test server).
bool isAllowedDownload(const QUrl &url, const QString &uploadOrigin);

// A message id safe as a file name: the sender's origin id when it is one, otherwise one
// derived from what identifies the stanza (so a repeat maps to the same id).
QString messageIdFor(const QString &originId, const QString &fallbackKey);

// The ids a received message may already be stored under; a new copy takes the first. The
// sender's origin id; else the id the archiving entity (the own account, or the room for a
// room's message) gave it, which its copies from the offline store, the archive and the live
// stream share; else the sender with the stanza's id. A copy from the archive also matches the
// id earlier versions stored such copies under (the archive's id appended).
QStringList receivedMessageIds(const QString &originId, const QString &sender, const QString &stanzaId,
                               const QString &archivedBy, const QString &archiveId, bool fromArchive);

// The value to submit for a room's member limit in the server's form field: the field's own
// number when it takes any, otherwise the smallest offered value not below the limit; empty
// when the field offers none that large (the server's default then stays).
QString offeredLimit(const XmlElement &field, int limit);

// XEP-0082 date-time to milliseconds since 1970 (0 when malformed).
qint64 parseStamp(const QString &stamp);

} // namespace XmppIm

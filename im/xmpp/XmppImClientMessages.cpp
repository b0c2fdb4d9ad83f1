// Conversations, messages, history and attachments of the XMPP client.
#include "im/xmpp/XmppImClient.h"

#include <QFileInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

#include <algorithm>

#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/ImJson.h"
#include "im/local/LocalImStore.h"
#include "im/xmpp/XmppImMapping.h"
#include "im/xmpp/XmppSteps.h"
#include "im/xmpp/XmppStream.h"

using namespace XmppIm;

namespace {

// A sender's clock is believed within a day of the server's.
constexpr qint64 kClockTrustMs = 24LL * 3600 * 1000;
// One archive request asks for up to 50 results, and one catch-up sends at most 40 requests, so a
// single pass brings in no more than 50 * 40 = 2000 messages. A restart from the beginning of the
// archive also uses up one of the 40.
constexpr int kArchivePage = 50;
constexpr int kArchivePages = 40;
// In bytes this is 2097152. fetchFileOf aborts a thumbnail download as soon as more than this has
// been buffered, because the whole reply is held in memory before it is written.
constexpr qint64 kThumbnailCap = 2 * 1024 * 1024;
// Used twice: acceptMessage limits the size a sender declares to this value, and fetchFileOf takes
// it as the download limit when no size was declared.
constexpr qint64 kAttachmentCap = 200LL * 1024 * 1024;

XmlElement el(const QString &name, const QString &ns = {})
{
    return XmlElement(name, ns);
}

// Host and port of an upload address, for the log: its path and query are the slot's secret.
QString hostOf(const QUrl &url)
{
    // The port in the address wins; otherwise the scheme's default is written out, so an https
    // address without a port is logged with :443 and any other scheme with :80.
    return QStringLiteral("%1:%2").arg(url.host()).arg(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// Set in the device store once this device has read the own archive to its end: later
// reads (even from its start, when the archive was empty) bring only what came since.
const QString kArchiveReadKey = QStringLiteral("archiveRead");

// Where the last archive id of a group's room is kept in the device store.
QString roomArchiveKey(const QString &groupId)
{
    return QStringLiteral("roomArchive:") + groupId;
}

// The id the archiving entity `by` (the own account, or a room) gave a stanza. A sender may
// put stanza-ids of its own choosing by that entity on a message: ejabberd strips them, Prosody
// 0.12 passes them on and appends its own after them. So the last one is the server's, the
// same its archive gives as the result's id; the first may be the sender's forgery.
QString serverStanzaId(const XmlElement &stanza, const QString &by)
{
    QString id;
    for (const XmlElement &sid : stanza.childrenNamed(QStringLiteral("stanza-id"), kSidNs)) {
        // Each later match overwrites the earlier one, and matches without an id are skipped so
        // they cannot wipe out a usable one. Ids "a", "b" and an empty one, all by the same
        // entity, give "b". An empty result means the entity put no id on the stanza.
        if (sid.attribute(QStringLiteral("by")).compare(by, Qt::CaseInsensitive) == 0
            && !sid.attribute(QStringLiteral("id")).isEmpty())
            id = sid.attribute(QStringLiteral("id"));
    }
    return id;
}

} // namespace

// Gives strictly increasing times even when the clock stands still or is set back, so messages
// stamped here keep their order when sorted. With a last value of 1005 and a clock reading of 1000
// the result is 1006; with a clock reading of 2000 it is 2000.
qint64 XmppImClient::nextTimestamp()
{
    m_lastTimestamp = std::max(m_clock.nowMs(), m_lastTimestamp + 1);
    return m_lastTimestamp;
}

// ---- sending

// Sent files keep the extension of their media type (the receiver's name comes from it).
QString XmppImClient::outgoingAttachmentName(const ImMessage &message, const ImMessageBody &body, int index) const
{
    // The first attachment is named by the message id alone and later ones get a suffix: for
    // message "m1", index 0 gives the stem "m1" and index 2 gives "m1_2".
    const QString stem = message.messageId + (index > 0 ? QStringLiteral("_%1").arg(index) : QString());
    return stem + extensionOf(mediaTypeOf(body.localPath, body.type), body.type);
}

// An attachment goes to the upload service first; the message carries its address.
void XmppImClient::transmit(const ImMessage &message, ImCompletion<ImMessage> done)
{
    const QString chatter = message.conversationChatter;
    // The message takes its place in the conversation's queue before any upload starts, marked not
    // ready. That place fixes the sending order: a text written after a large picture waits here
    // until the picture's upload has ended, whether well or badly.
    m_outgoing[chatter].append({message.messageId, false, message, ImError(), std::move(done)});
    // Marks the queue entry as ready and stores the outcome in it. The entry is looked up again by
    // id because the list may have changed during the upload, and entries already marked ready are
    // passed over.
    const auto ready = [this, chatter](const ImMessage &m, const ImError &error) {
        for (OutgoingSend &o : m_outgoing[chatter]) {
            if (o.messageId == m.messageId && !o.ready) {
                o.ready = true;
                o.message = m;
                o.error = error;
                break;
            }
        }
        sendInOrder(chatter);
    };
    // A body that has a remote address was uploaded before, for example when a message is sent
    // again, so it goes straight to the queue without a second upload.
    if (!message.bodies.first().hasAttachment() || !message.bodies.first().remoteKey.isEmpty()) {
        ready(message, ImError());
        return;
    }
    // The uploaded message is saved before it is released, because the completion in sendStanza
    // reads the stored copy and hands that to the listeners; it has to contain the remote
    // addresses by then.
    upload(message, 0, [this, ready](const ImMessage &uploaded, const ImError &error) {
        if (!error && m_store)
            m_store->saveMessage(uploaded);
        ready(uploaded, error);
    });
}

// Releases messages from the head of the queue for as long as the head is ready. With A still
// uploading and B ready nothing is sent; once A is ready, A goes out and then B in the same call.
void XmppImClient::sendInOrder(const QString &chatter)
{
    // The queue is looked up afresh on each round because failSend and sendStanza can run code
    // that adds to or removes from m_outgoing, which would invalidate the iterator.
    for (auto it = m_outgoing.find(chatter); it != m_outgoing.end() && !it->isEmpty() && it->first().ready;
         it = m_outgoing.find(chatter)) {
        // The entry is taken out, and an emptied queue erased, before anything is called, so a
        // nested call finds the queue in a consistent state and cannot send the same entry twice.
        OutgoingSend next = it->takeFirst();
        if (it->isEmpty())
            m_outgoing.erase(it);
        // A failed upload ends only its own message: the state is stored, the failure is reported,
        // and the loop goes on to the messages queued behind it.
        if (next.error) {
            ImMessage failed = next.message;
            failed.deliveryState = ImDeliveryState::Failed;
            if (m_store)
                m_store->setDeliveryState(failed.messageId, failed.deliveryState);
            failSend(failed, next.error, next.done);
        } else {
            sendStanza(next.message, next.done);
        }
    }
}

// Turns a message into its stanza, registers how the send is to be completed, and only then hands
// the stanza to the stream. Only the first body is sent. The result arrives later through
// completeSend, called after an acknowledgement, the room's own copy, a bounce or a timeout.
void XmppImClient::sendStanza(const ImMessage &message, ImCompletion<ImMessage> done)
{
    const ImMessageBody &body = message.bodies.first();
    XmlElement stanza(QStringLiteral("message"));
    QString to;
    switch (message.messageType) {
    case ImConversationType::Chat: to = jidOf(message.conversationChatter); break;
    case ImConversationType::GroupChat: to = groupJid(message.conversationChatter); break;
    case ImConversationType::ChatRoom: to = chatroomJid(message.conversationChatter); break;
    }
    stanza.setAttribute(QStringLiteral("to"), to);
    // Groups and chat rooms are both multi-user rooms on the wire and share the type "groupchat";
    // the receiver tells them apart by the service part of the address.
    stanza.setAttribute(QStringLiteral("type"),
                        message.messageType == ImConversationType::Chat ? QStringLiteral("chat")
                                                                        : QStringLiteral("groupchat"));
    // The stanza id is the message id, which is how onMessageError finds the stored message and
    // the pending send that a bounce belongs to.
    stanza.setAttribute(QStringLiteral("id"), message.messageId);
    switch (body.type) {
    case ImBodyType::Text:
        stanza.addChild(el(QStringLiteral("body")).withText(body.text));
        break;
    case ImBodyType::Command:
        // A command has no body and asks not to be kept permanently. That matches the receiving
        // side, where acceptMessage drops commands read from an archive and handleIncoming leaves
        // them out of the store.
        stanza.addChild(el(QStringLiteral("cmd"), kExtNs).withAttribute(QStringLiteral("action"), body.action));
        stanza.addChild(el(QStringLiteral("no-permanent-store"), kHintsNs));
        break;
    case ImBodyType::Location: {
        stanza.addChild(el(QStringLiteral("body")).withText(body.address));
        XmlElement geo(QStringLiteral("geoloc"), kGeolocNs);
        // The shortest notation that reads back as exactly the same double is used, so the
        // position does not shift between sender and receiver.
        geo.addChild(el(QStringLiteral("lat")).withText(QString::number(body.latitude, 'g', QLocale::FloatingPointShortest)));
        geo.addChild(el(QStringLiteral("lon")).withText(QString::number(body.longitude, 'g', QLocale::FloatingPointShortest)));
        geo.addChild(el(QStringLiteral("text")).withText(body.address));
        stanza.addChild(geo);
        break;
    }
    default: {
        // The address is sent both as plain body and as out-of-band data, so that a client that
        // knows only text still shows a link. acceptMessage tests the out-of-band element before
        // the body, so here the link does not turn into a text message.
        stanza.addChild(el(QStringLiteral("body")).withText(body.remoteKey));
        stanza.addChild(el(QStringLiteral("x"), kOobNs).withChild(el(QStringLiteral("url")).withText(body.remoteKey)));
        XmlElement meta(QStringLiteral("file-metadata"), kFileMetaNs);
        meta.addChild(el(QStringLiteral("media-type")).withText(mediaTypeOf(body.localPath, body.type)));
        meta.addChild(el(QStringLiteral("name")).withText(body.displayName));
        meta.addChild(el(QStringLiteral("size")).withText(QString::number(body.fileLength)));
        // Width and height go out only as a pair; with just one of them known neither is sent.
        if (body.width > 0 && body.height > 0) {
            meta.addChild(el(QStringLiteral("width")).withText(QString::number(body.width)));
            meta.addChild(el(QStringLiteral("height")).withText(QString::number(body.height)));
        }
        // The duration is held in seconds and sent in milliseconds: 12 becomes "12000", and
        // acceptMessage divides it by 1000 again. Widening to 64 bits first keeps long durations
        // from overflowing an int.
        if (body.duration > 0)
            meta.addChild(el(QStringLiteral("length")).withText(QString::number(qint64(body.duration) * 1000)));
        if (!body.thumbnailRemoteKey.isEmpty()) {
            meta.addChild(el(QStringLiteral("thumbnail"), kThumbsNs)
                              .withAttribute(QStringLiteral("uri"), body.thumbnailRemoteKey)
                              .withAttribute(QStringLiteral("media-type"), QStringLiteral("image/jpeg")));
        }
        stanza.addChild(meta);
        break;
    }
    }
    // The id is repeated as origin-id; acceptMessage reads it first when it works out the ids
    // under which a received message is known.
    stanza.addChild(el(QStringLiteral("origin-id"), kSidNs).withAttribute(QStringLiteral("id"), message.messageId));
    // The sender's time travels as an attribute next to the application's extension data, which is
    // the element's JSON text. The receiver uses that time only if it lies close enough to its own
    // reference time.
    stanza.addChild(el(QStringLiteral("ext"), kExtNs)
                        .withAttribute(QStringLiteral("ts"), QString::number(message.timestamp))
                        .withText(QString::fromUtf8(ImJson::toText(QJsonObject::fromVariantMap(message.ext)))));
    // Asks the receiver for a read marker. Only one-to-one messages do so, in line with
    // sendReadAck, which answers for no other conversation type.
    if (message.messageType == ImConversationType::Chat && body.type != ImBodyType::Command)
        stanza.addChild(el(QStringLiteral("markable"), kMarkersNs));

    // Registered before the stanza is sent so that whatever answers it finds an entry. The stored
    // copy is preferred to the captured one, since it may have changed in the meantime; the
    // captured one serves when nothing is stored. A command's delivery state is not written to the
    // store.
    m_pendingSends.insert(message.messageId, [message, done, this](const ImMessage &, const ImError &error) {
        ImMessage sent = message;
        if (m_store) {
            if (const auto stored = m_store->message(message.messageId))
                sent = *stored;
        }
        sent.deliveryState = error ? ImDeliveryState::Failed : ImDeliveryState::Delivered;
        if (m_store && sent.bodies.first().type != ImBodyType::Command)
            m_store->setDeliveryState(sent.messageId, sent.deliveryState);
        // A failure is announced through two listener methods, didSendMessage with the error and
        // then didFailToSendMessage; a success only through the first. The caller's own completion
        // runs last, after the state is stored and the listeners know.
        if (error) {
            notifyChat([&](ImChatListener *l) { l->didSendMessage(sent, error); });
            notifyChat([&](ImChatListener *l) {
                l->didFailToSendMessage(sent.messageId, sent.conversationChatter, error);
            });
        } else {
            notifyChat([&](ImChatListener *l) { l->didSendMessage(sent, {}); });
        }
        if (done)
            done(sent, error);
    });
    // Marks the message as waiting for the room. For these, the server's acknowledgement alone
    // does not complete the send: acceptMessage does when the room's copy comes back.
    if (message.messageType != ImConversationType::Chat)
        m_roomSends.insert(message.messageId);
    // Kept so that rejoinAndResend can send the identical stanza, with the same id, if the room
    // answers that this device is not in it.
    if (message.messageType == ImConversationType::GroupChat)
        m_groupSendStanzas.insert(message.messageId, stanza);
    m_stream->send(stanza);
    // Without stream management no acknowledgement will arrive, so a stanza written to a connected
    // stream counts as acknowledged. The call goes through later(), so the caller gets control
    // back before the send is completed.
    if (!m_stream->isStreamManagementEnabled() && m_stream->isConnected()) {
        const QString id = message.messageId;
        later([this, id] { onSendAcked(id); });
    }
}

void XmppImClient::onSendAcked(const QString &messageId)
{
    // A one-to-one message is complete once the server has it. One sent to a room stays pending,
    // because the room may still refuse it.
    if (!m_roomSends.contains(messageId)) {
        completeSend(messageId, {});
        return;
    }
    // The server has it; a room that neither passes it on nor refuses it in time is taken
    // as having passed it on.
    const auto alive = m_alive;
    // The timer is not cancelled when the room answers earlier. By then completeSend has removed
    // the entry, so the late call finds nothing pending and reports nothing.
    m_clock.startTimer(m_config.iqTimeoutMs, [this, alive, messageId] {
        if (*alive)
            completeSend(messageId, {});
    });
}

// The single exit for a pending send. The entry is taken out of the table before it is called, so
// the first outcome wins: a room's copy followed by the timeout reports once, and an unknown id is
// ignored. The room and resend tables are cleared with it.
void XmppImClient::completeSend(const QString &messageId, const ImError &error)
{
    m_roomSends.remove(messageId);
    m_groupSendStanzas.remove(messageId);
    const auto pending = m_pendingSends.take(messageId);
    if (pending)
        pending({}, error);
}

// Handles a bounced message in one of three ways: a group message refused because this device is
// not in the room is tried again after joining, another pending send is completed with the error,
// and a message already reported as sent is changed to failed.
void XmppImClient::onMessageError(const XmlElement &stanza)
{
    const QString id = stanza.attribute(QStringLiteral("id"));
    if (!m_store || id.isEmpty())
        return;
    const auto stored = m_store->message(id);
    const bool pending = m_pendingSends.contains(id);
    if (!stored && !pending)
        return;
    // A send that is pending but not in the store has no known conversation type and is read as
    // one-to-one, which affects only how the error is translated.
    const ImConversationType type = stored ? stored->messageType : ImConversationType::Chat;
    const ImError error = errorOf(stanza, type == ImConversationType::Chat ? Target::Chat
                                          : type == ImConversationType::GroupChat ? Target::Group
                                                                                  : Target::Chatroom);
    // The bounce comes from where the message went.
    const QString expected = stored ? (type == ImConversationType::Chat ? jidOf(stored->conversationChatter)
                                       : type == ImConversationType::GroupChat ? groupJid(stored->conversationChatter)
                                                                                : chatroomJid(stored->conversationChatter))
                                    : QString();
    const QString from = XmppStream::bareJidOf(stanza.attribute(QStringLiteral("from")));
    // For a stored message the bounce must come from the address it was sent to, from the own
    // server's domain, or carry no sender at all. Any other sender is ignored, so a contact who
    // knows a message id cannot turn that message into a failed one.
    if (stored && from.compare(expected, Qt::CaseInsensitive) != 0 && !from.isEmpty()
        && from.compare(m_config.domain, Qt::CaseInsensitive) != 0)
        return;
    // The room gives this condition to a sender who is not an occupant. The kept stanza is
    // required, and rejoinAndResend takes it away, so a second refusal falls through to the plain
    // failure below instead of looping. The type is GroupChat only when a stored message exists,
    // so reading it here is valid.
    if (pending && type == ImConversationType::GroupChat && m_groupSendStanzas.contains(id)
        && XmppStream::errorCondition(stanza) == QLatin1String("not-acceptable")) {
        rejoinAndResend(id, stored->conversationChatter);
        return;
    }
    if (pending) {
        completeSend(id, error);
        return;
    }
    // Acked by the server and bounced afterwards.
    m_store->setDeliveryState(id, ImDeliveryState::Failed);
    // Only the failure is announced here, since didSendMessage already ran when the send was
    // completed. The stored message must exist at this point: with neither a stored nor a pending
    // one the method has returned above.
    notifyChat([&](ImChatListener *l) { l->didFailToSendMessage(id, stored->conversationChatter, error); });
}

void XmppImClient::rejoinAndResend(const QString &messageId, const QString &groupId)
{
    // Another device of the user was let in (or this one taken out and in again) while this
    // one was not in the room: entering tells whether the user may send there at all.
    const XmlElement stanza = m_groupSendStanzas.take(messageId);
    const QString room = groupJid(groupId);
    joinRoom(room, [this, messageId, groupId, room, stanza](const ImError &error) {
        // The timeout started in onSendAcked may have completed the send while the join was under
        // way. Sending now would deliver a message whose outcome has already been reported.
        if (!m_pendingSends.contains(messageId))
            return;
        if (error) {
            // A join refused for want of membership is not permitted as a join; for a message
            // it means the sender is no member (or banned, if the room told this device so).
            const bool notMember = error.is(ImErrorCode::NotMember) || error.is(ImErrorCode::PermissionDenied);
            // The two refusals are narrowed to what they mean for a message. PermissionDenied for
            // a group listed in bannedGroupIds becomes MemberBanned, the same error for an
            // unlisted group becomes NotMember, and an error of another kind is passed on as it
            // is.
            const bool banned = notMember && bannedGroupIds().contains(groupId);
            completeSend(messageId, banned ? ImError(ImErrorCode::MemberBanned) : notMember ? ImError(ImErrorCode::NotMember) : error);
            return;
        }
        if (m_roomAffiliations.value(room) == QLatin1String("none")) {
            // An open room lets anyone in; only members send to a group.
            leaveRoom(room);
            completeSend(messageId, ImError(ImErrorCode::NotMember));
            return;
        }
        // Being let into a room whose group is unknown here means the local list is behind, so the
        // group is taken in before the message goes out. noteRoomArchiveId, for one, ignores rooms
        // whose group is not in m_groupIds.
        if (!m_groupIds.contains(groupId))
            takeInGroup(groupId, {});
        // The pending entry was left in place throughout, so this second attempt is completed in
        // the same way as the first: by the room's copy, a timeout or an error.
        m_stream->send(stanza);
    });
}

// ---- read acknowledgements

void XmppImClient::sendReadAck(const ImMessage &message)
{
    // Acknowledges only one-to-one messages from somebody else, and only while logged in;
    // otherwise the call does nothing and the message is not marked as acknowledged.
    if (!isLoggedIn() || message.messageType != ImConversationType::Chat || message.from == m_username
        || message.from.isEmpty())
        return;
    XmlElement stanza(QStringLiteral("message"));
    stanza.setAttribute(QStringLiteral("to"), jidOf(message.from));
    stanza.setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
    stanza.addChild(el(QStringLiteral("displayed"), kMarkersNs).withAttribute(QStringLiteral("id"), message.messageId));
    // A marker has no body, and servers commonly keep only messages with one. The hint asks for it
    // to be stored so that a peer who is offline still gets it.
    stanza.addChild(el(QStringLiteral("store"), kHintsNs));
    m_stream->send(stanza);
    if (m_store)
        m_store->setReadAcked(message.messageId);
}

// ---- receiving

void XmppImClient::onMessageStanza(const XmlElement &stanza)
{
    // Errors are sorted out first because a bounce may repeat the content of the original message
    // and would otherwise be taken for a new one.
    if (stanza.attribute(QStringLiteral("type")) == QLatin1String("error")) {
        onMessageError(stanza);
        return;
    }
    const QString from = stanza.attribute(QStringLiteral("from"));
    // In XMPP a stanza without a sender that arrives on the client's stream counts as coming from
    // the user's own account, hence the empty case.
    const bool fromOwnAccount = from.isEmpty() || XmppStream::bareJidOf(from) == m_stream->bareJid();

    // Archive results: only answers to this client's own queries, from its own archive.
    const XmlElement result = stanza.firstChild(QStringLiteral("result"), kMamNs);
    // A group's results come from the group's room and hold only the room's own messages.
    if (!result.isNull()) {
        // The table maps a query id to the address whose archive was asked. An entry exists from
        // archiveQuery until the query's final reply, so results with an unknown id, or arriving
        // after that reply, are dropped.
        const auto source = m_ownQueryIds.constFind(result.attribute(QStringLiteral("queryid")));
        if (source == m_ownQueryIds.cend())
            return;
        const bool roomArchive = *source != m_stream->bareJid();
        // A room's results must come from that very room, and results of the own archive from the
        // own account; knowing a valid query id is not enough.
        if (roomArchive ? XmppStream::bareJidOf(from).compare(*source, Qt::CaseInsensitive) != 0 : !fromOwnAccount)
            return;
        const XmlElement forwarded = result.firstChild(QStringLiteral("forwarded"), kForwardNs);
        const XmlElement inner = forwarded.firstChild(QStringLiteral("message"));
        if (inner.isNull())
            return;
        // The forwarded message is checked as well as its wrapper: a room may only supply group
        // messages that were sent through itself, so its archive cannot place messages in another
        // conversation.
        if (roomArchive && (inner.attribute(QStringLiteral("type")) != QLatin1String("groupchat")
                            || XmppStream::bareJidOf(inner.attribute(QStringLiteral("from"))).compare(*source, Qt::CaseInsensitive) != 0))
            return;
        if (isGroupAnswerOrApplication(inner)) {
            // One kept while this device was away (its offline copy may not have come);
            // never the user's own sent ones.
            if (!roomArchive && m_controlQueryIds.contains(result.attribute(QStringLiteral("queryid")))
                && XmppStream::bareJidOf(inner.attribute(QStringLiteral("from"))) != m_stream->bareJid()
                && XmppStream::bareJidOf(inner.attribute(QStringLiteral("to"))) == m_stream->bareJid())
                onGroupControl(inner);
            return;
        }
        // The time comes from the archive's wrapper and not from inside the message, and it is
        // passed on with the archive's owner and the result's id, which acceptMessage uses for
        // recognising duplicates.
        const qint64 stamp = parseStamp(forwarded.firstChild(QStringLiteral("delay"), kDelayNs).attribute(QStringLiteral("stamp")));
        acceptMessage(inner, stamp, true, *source, result.attribute(QStringLiteral("id")));
        return;
    }
    // Carbons: copies of this account's own traffic, only from the own account.
    for (const QString &kind : {QStringLiteral("received"), QStringLiteral("sent")}) {
        const XmlElement carbon = stanza.firstChild(kind, kCarbonsNs);
        if (carbon.isNull())
            continue;
        // The whole stanza is dropped, not just the copy inside it, so a carbon from a foreign
        // address does not go on to be handled as an ordinary message.
        if (!fromOwnAccount)
            return;
        const XmlElement inner = carbon.firstChild(QStringLiteral("forwarded"), kForwardNs).firstChild(QStringLiteral("message"));
        // The inner message names the real sender and receiver, which is how acceptMessage tells a
        // message sent from another of the user's devices from a received one. Copied errors are
        // left out, as they concern that other device's sends.
        if (!inner.isNull() && inner.attribute(QStringLiteral("type")) != QLatin1String("error"))
            acceptMessage(inner, 0, false);
        return;
    }
    if (stanza.hasChild(QStringLiteral("x"), kMucUserNs) && stanza.firstChild(QStringLiteral("x"), kMucUserNs).hasChild(QStringLiteral("invite"))) {
        onInvitation(stanza);
        return;
    }
    if (onGroupControl(stanza))
        return;
    if (stanza.hasChild(QString(), kJingleMessageNs)) {
        onCallSignal(stanza);
        return;
    }
    // The remembered position must stand still during the offline phase. The catch-up starts from
    // it after the ping is answered; if a message arriving in between moved it forward, everything
    // older that has not been read yet would be skipped.
    if (!m_inOfflinePhase)
        noteArchiveId(stanza);
    if (stanza.attribute(QStringLiteral("type")) == QLatin1String("groupchat"))
        noteRoomArchiveId(stanza);
    acceptMessage(stanza, 0, false);
}

void XmppImClient::noteRoomArchiveId(const XmlElement &stanza)
{
    const QString room = XmppStream::bareJidOf(stanza.attribute(QStringLiteral("from")));
    const QString groupId = room.section(QLatin1Char('@'), 0, 0);
    // Moves the room's position only for a known group on the groups service, and not while that
    // group's archive is being read: the id of a live message would jump over pages still to come.
    if (!m_store || room != groupJid(groupId) || !m_groupIds.contains(groupId) || m_roomCatchUps.contains(groupId))
        return;
    if (const QString id = serverStanzaId(stanza, room); !id.isEmpty())
        m_store->setSetting(roomArchiveKey(groupId), QJsonObject{{"last", id}});
}

void XmppImClient::noteArchiveId(const XmlElement &stanza)
{
    // The position is kept both in memory, for the next reconnect, and in the device store. A
    // stanza without an id from the own account leaves the old position in place.
    const QString id = serverStanzaId(stanza, m_stream->bareJid());
    if (id.isEmpty())
        return;
    m_lastArchiveId = id;
    if (m_store)
        m_store->setSetting(QStringLiteral("archive"), QJsonObject{{"last", m_lastArchiveId}});
}

// Common path for live messages, carbons and archive results. It works out the conversation and
// direction, handles read markers, drops blocked senders, reads the content, settles id and time,
// removes duplicates, and then stores, queues or announces the message. A serverTime of 0 means
// unknown; archivedBy and archiveId are used only when archived is true.
void XmppImClient::acceptMessage(const XmlElement &stanza, qint64 serverTime, bool archived, const QString &archivedBy,
                                 const QString &archiveId)
{
    if (!m_store)
        return;
    // A message without a type counts as "normal", the default set by the XMPP standard, and is
    // treated below like a chat message.
    const QString type = stanza.attribute(QStringLiteral("type"), QStringLiteral("normal"));
    const QString from = stanza.attribute(QStringLiteral("from"));
    const QString fromBare = XmppStream::bareJidOf(from);
    const QString own = m_stream->bareJid();

    ImMessage m;
    bool outgoing = false;
    if (type == QLatin1String("groupchat")) {
        const int at = fromBare.indexOf(QLatin1Char('@'));
        const QString service = fromBare.mid(at + 1);
        const QString nick = from.mid(from.indexOf(QLatin1Char('/')) + 1);
        if (at <= 0 || !from.contains(QLatin1Char('/')) || nick.isEmpty()) {
            // The room itself (subject, status). A changed configuration (status 104) may be a
            // new name: a member's group list follows it as the owner's does.
            const QString groupId = fromBare.left(at);
            bool configChanged = false;
            for (const XmlElement &status : stanza.firstChild(QStringLiteral("x"), kMucUserNs).childrenNamed(QStringLiteral("status")))
                configChanged = configChanged || status.attribute(QStringLiteral("code")) == QLatin1String("104");
            if (configChanged && at > 0 && fromBare.mid(at + 1).compare(m_config.groupsDomain(), Qt::CaseInsensitive) == 0
                && m_groupIds.contains(groupId)) {
                // The notice says only that something changed, so the group's details are fetched
                // again. The cache is updated before the listeners are told, so that groupList()
                // already reflects the change.
                groupInfo(groupId, [this](const ImGroup &group, const ImError &error) {
                    if (error)
                        return;
                    updateGroupCache(group);
                    notifyChat([&](ImChatListener *l) { l->groupDidUpdateInfo(group, {}); });
                    notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
                });
            }
            return;
        }
        // The service part of the address decides between group and chat room; a room on any other
        // service is ignored.
        if (service.compare(m_config.groupsDomain(), Qt::CaseInsensitive) == 0)
            m.messageType = ImConversationType::GroupChat;
        else if (service.compare(m_config.roomsDomain(), Qt::CaseInsensitive) == 0)
            m.messageType = ImConversationType::ChatRoom;
        else
            return;
        m.conversationChatter = fromBare.left(at);
        m.from = nick;
        m.groupSenderName = nick;
        m.to = m.conversationChatter;
        // A room sends each message back to its sender under the sender's nickname. The own copy
        // is therefore recognised by a nickname equal to the user name, not by the address, which
        // is the room's for everyone.
        outgoing = nick == m_username;
    } else if (type == QLatin1String("chat") || type == QLatin1String("normal")) {
        // An own message in a one-to-one chat reaches this point as a carbon or from the archive.
        // The conversation partner is then the receiver; for an incoming message it is the sender.
        // Messages to oneself are dropped just below.
        outgoing = fromBare == own;
        const QString peer = userOf(outgoing ? stanza.attribute(QStringLiteral("to")) : from);
        if (peer.isEmpty() || peer == m_username)
            return;
        m.conversationChatter = peer;
        m.from = outgoing ? m_username : peer;
        m.to = outgoing ? peer : m_username;
    } else {
        return;
    }

    // Read markers: only from the peer of the conversation the marked message is in.
    const XmlElement displayed = stanza.firstChild(QStringLiteral("displayed"), kMarkersNs);
    if (!displayed.isNull()) {
        if (outgoing || archived || m.messageType != ImConversationType::Chat)
            return;
        const QString id = displayed.attribute(QStringLiteral("id"));
        const auto marked = m_store->message(id);
        if (!marked || marked->from != m_username || marked->conversationChatter != m.conversationChatter)
            return;
        // The peer may send the marker more than once, for example from several devices; only the
        // first one is stored and announced.
        if (!marked->isReadAcked) {
            m_store->setReadAcked(id);
            notifyChat([&](ImChatListener *l) { l->didReceiveHasReadResponse(id, m.conversationChatter); });
        }
        return;
    }
    // Blocking applies to what others send. The user's own messages in the same conversation, such
    // as those written on another device, still pass.
    if (!outgoing && m.messageType == ImConversationType::Chat && m_blocked.contains(m.from))
        return;
    if (!outgoing && m.messageType == ImConversationType::GroupChat && m_blockedGroupIds.contains(m.conversationChatter))
        return;

    // Content: command, attachment, location or text; anything else is not a message.
    ImMessageBody body;
    const XmlElement cmd = stanza.firstChild(QStringLiteral("cmd"), kExtNs);
    const XmlElement oob = stanza.firstChild(QStringLiteral("x"), kOobNs);
    const XmlElement geo = stanza.firstChild(QStringLiteral("geoloc"), kGeolocNs);
    const QString text = stanza.childText(QStringLiteral("body"));
    // The order of these tests matters, as an attachment also carries its address as body text:
    // command first, then attachment, location and finally plain text. A command found in the
    // archive is not carried out again.
    if (!cmd.isNull()) {
        if (archived)
            return;
        body = ImMessageBody::commandBody(cmd.attribute(QStringLiteral("action")));
    } else if (!oob.isNull() && !oob.childText(QStringLiteral("url")).isEmpty()) {
        const XmlElement meta = stanza.firstChild(QStringLiteral("file-metadata"), kFileMetaNs);
        body.type = bodyTypeOf(meta.childText(QStringLiteral("media-type")), ImBodyType::Image);
        body.remoteKey = oob.childText(QStringLiteral("url"));
        body.displayName = meta.childText(QStringLiteral("name"));
        // The figures come from the sender and are forced into range. A size of "-5" or one that
        // is not a number becomes 0, meaning undeclared, and a size of 1 GiB becomes 209715200.
        // fetchFileOf later uses the result as its download limit.
        body.fileLength = qBound(qint64(0), meta.childText(QStringLiteral("size")).toLongLong(), kAttachmentCap);
        body.width = qBound(0, meta.childText(QStringLiteral("width")).toInt(), 100000);
        body.height = qBound(0, meta.childText(QStringLiteral("height")).toInt(), 100000);
        // Milliseconds become whole seconds, at most one day: "12500" gives 12. The limit is
        // applied while the value is still 64 bits wide, so the conversion to int cannot overflow.
        body.duration = int(qBound(qint64(0), meta.childText(QStringLiteral("length")).toLongLong() / 1000, qint64(86400)));
        body.thumbnailRemoteKey = meta.firstChild(QStringLiteral("thumbnail"), kThumbsNs).attribute(QStringLiteral("uri"));
        body.downloadStatus = ImDownloadStatus::Pending;
        body.thumbnailDownloadStatus = ImDownloadStatus::Pending;
    } else if (!geo.isNull()) {
        body = ImMessageBody::locationBody(geo.childText(QStringLiteral("lat")).toDouble(),
                                           geo.childText(QStringLiteral("lon")).toDouble(),
                                           geo.childText(QStringLiteral("text")));
    } else if (!text.isEmpty()) {
        body = ImMessageBody::textBody(text);
    } else {
        return;
    }
    m.bodies = {body};

    const XmlElement ext = stanza.firstChild(QStringLiteral("ext"), kExtNs);
    m.ext = ImJson::parseObject(ext.text().toUtf8()).toVariantMap();
    // The server's copies (offline store, archive, live) share the id the archiving entity
    // gave it; one put on by anyone else, or before the server's own, may be the sender's forgery.
    QString keptBy = archivedBy;
    QString keptAs = archiveId;
    // Outside the archive the keeper is the room for a group message and the own account for all
    // others, and its id is read from the stanza itself. An archive result has both supplied by
    // the caller.
    if (!archived) {
        keptBy = type == QLatin1String("groupchat") ? fromBare : own;
        keptAs = serverStanzaId(stanza, keptBy);
    }
    // One message can be known under several ids, depending on the way it came. The first becomes
    // its message id; all of them are compared below, so a copy arriving by another route is still
    // recognised.
    const QStringList ids = receivedMessageIds(stanza.firstChild(QStringLiteral("origin-id"), kSidNs).attribute(QStringLiteral("id")),
                                               fromBare, stanza.attribute(QStringLiteral("id")), keptBy, keptAs, archived);
    m.messageId = ids.first();
    // The time to compare with is chosen in this order: the one passed in by the caller, the
    // stanza's own delay stamp, and the local clock when neither is present.
    if (serverTime == 0)
        serverTime = parseStamp(stanza.firstChild(QStringLiteral("delay"), kDelayNs).attribute(QStringLiteral("stamp")));
    const qint64 reference = serverTime > 0 ? serverTime : m_clock.nowMs();
    const qint64 claimed = ext.attribute(QStringLiteral("ts")).toLongLong();
    // A claimed time two hours off the reference, 7200000 ms, is kept, as it is below the limit of
    // 86400000. One that is 25 hours off, or missing, is replaced by the reference, so a badly set
    // clock cannot push a message far out of order.
    m.timestamp = (claimed > 0 && qAbs(claimed - reference) < kClockTrustMs) ? claimed : reference;

    // This has to come before the duplicate check: an own message already in the store would leave
    // the method there, and the send would stay pending until its timeout.
    if (outgoing && m.messageType != ImConversationType::Chat && m_roomSends.contains(m.messageId))
        completeSend(m.messageId, {}); // the room's copy of an own message: the room took it
    // The store knows only saved messages, so those waiting in the offline batch are looked up in
    // m_batchIds. The same message from the offline queue and from the archive is thus queued
    // once.
    for (const QString &id : ids) {
        if (m_store->hasMessage(id) || m_batchIds.contains(id))
            return;
    }
    if (outgoing) {
        if (body.type == ImBodyType::Command)
            return;
        // A message sent from another of the user's devices is stored as read and delivered. Its
        // attachment is set to pending because the file is not on this device.
        m.isRead = true;
        m.deliveryState = ImDeliveryState::Delivered;
        m.bodies.first().downloadStatus = ImDownloadStatus::Pending;
        const bool created = m_store->ensureConversation(m.conversationChatter, m.messageType);
        m_store->saveMessage(m);
        // During the offline phase many such messages can arrive in a row, so the conversation
        // list is announced only when one of them creates a new conversation.
        if (created || !m_inOfflinePhase)
            notifyConversations(false);
        return;
    }
    // Nothing is stored or announced yet; finishOfflinePhase hands over the whole batch. All ids
    // are remembered, since a second copy may carry any one of them.
    if (m_inOfflinePhase) {
        for (const QString &id : ids)
            m_batchIds.insert(id);
        (body.type == ImBodyType::Command ? m_offlineCommands : m_offlineBatch).append(m);
        return;
    }
    handleIncoming({m}, false);
}

// Stores and announces received messages, either a single live one or the collected offline batch.
// All messages are saved before the first listener is called, so a listener that reads the store
// sees the complete set. Commands are passed on without being stored.
void XmppImClient::handleIncoming(const QList<ImMessage> &incoming, bool offline)
{
    QList<ImMessage> messages;
    QList<ImMessage> commands;
    for (ImMessage message : incoming) {
        if (message.bodies.first().type == ImBodyType::Command) {
            commands.append(message);
            continue;
        }
        // Checked again because a batch was collected earlier and the message may have been stored
        // since then.
        if (m_store->hasMessage(message.messageId))
            continue;
        message.isRead = false;
        message.isReadAcked = false;
        message.deliveryState = ImDeliveryState::Delivered;
        m_store->ensureConversation(message.conversationChatter, message.messageType);
        m_store->saveMessage(message);
        messages.append(message);
    }
    // Offline and archive messages arrive mixed, so they are put in order of time. The stable sort
    // leaves messages with equal times in the order they arrived.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ImMessage &a, const ImMessage &b) { return a.timestamp < b.timestamp; });
    if (offline) {
        if (!messages.isEmpty())
            notifyChat([&](ImChatListener *l) { l->didReceiveOfflineMessages(messages); });
        // Both finishing calls are made even when nothing came, so a listener waiting for the end
        // of the offline messages is not left waiting.
        notifyChat([](ImChatListener *l) { l->didFinishedReceiveOfflineMessages(); });
        if (!commands.isEmpty())
            notifyChat([&](ImChatListener *l) { l->didReceiveOfflineCmdMessages(commands); });
        notifyChat([](ImChatListener *l) { l->didFinishedReceiveOfflineCmdMessages(); });
    } else {
        for (const ImMessage &message : std::as_const(messages))
            notifyChat([&](ImChatListener *l) { l->didReceiveMessage(message); });
        for (const ImMessage &message : std::as_const(commands))
            notifyChat([&](ImChatListener *l) { l->didReceiveCmdMessage(message); });
    }
    if (!messages.isEmpty())
        notifyConversations(true);
    // Thumbnails are requested last, so that a change of attachment status refers to a message the
    // listeners have already been given. Without a completion, the outcome is reported through the
    // listeners alone.
    for (const ImMessage &message : std::as_const(messages)) {
        if (!message.bodies.first().thumbnailRemoteKey.isEmpty())
            fetchFileOf(message, true, {});
    }
}

// ---- offline messages and the archive catch-up after each (re)connect

void XmppImClient::startOfflinePhase()
{
    // From here until finishOfflinePhase, incoming messages are collected instead of announced.
    // The lists are cleared because an earlier phase may have been cut off by a lost connection
    // before it delivered them.
    m_inOfflinePhase = true;
    m_offlineBatch.clear();
    m_offlineCommands.clear();
    m_batchIds.clear();
    // The server answers the ping after it has sent everything queued before it.
    m_stream->sendIq(XmlElement(QStringLiteral("iq"))
                         .withAttribute(QStringLiteral("type"), QStringLiteral("get"))
                         .withAttribute(QStringLiteral("to"), m_config.domain)
                         .withChild(el(QStringLiteral("ping"), kPingNs)),
                     [this, alive = std::weak_ptr<bool>(m_alive)](const XmlElement &) {
                         // The reply's content does not matter: even an error shows that the
                         // server has worked through what came before it. The weak pointer cannot
                         // be locked once the client is gone, and a phase that has already ended
                         // starts no catch-up.
                         if (alive.lock() && m_inOfflinePhase)
                             catchUpArchive(m_lastArchiveId, kArchivePages);
                     });
}

// Builds a request for one archive page and registers its query id, without which onMessageStanza
// would drop the results. The caller must remove the id when the reply comes. An empty address
// means the own archive, recorded under the account's bare address; an empty afterId reads from
// the start.
XmlElement XmppImClient::archiveQuery(const QString &to, const QString &afterId, QString *queryId)
{
    *queryId = m_stream->newId();
    m_ownQueryIds.insert(*queryId, to.isEmpty() ? m_stream->bareJid() : to);
    XmlElement form(QStringLiteral("x"), kDataNs);
    form.setAttribute(QStringLiteral("type"), QStringLiteral("submit"));
    form.addChild(el(QStringLiteral("field"))
                      .withAttribute(QStringLiteral("var"), QStringLiteral("FORM_TYPE"))
                      .withAttribute(QStringLiteral("type"), QStringLiteral("hidden"))
                      .withChild(el(QStringLiteral("value")).withText(kMamNs)));
    XmlElement set(QStringLiteral("set"), kRsmNs);
    set.addChild(el(QStringLiteral("max")).withText(QString::number(kArchivePage)));
    if (!afterId.isEmpty())
        set.addChild(el(QStringLiteral("after")).withText(afterId));
    XmlElement query(QStringLiteral("query"), kMamNs);
    query.setAttribute(QStringLiteral("queryid"), *queryId);
    query.addChild(form);
    query.addChild(set);
    XmlElement iq = XmlElement(QStringLiteral("iq")).withAttribute(QStringLiteral("type"), QStringLiteral("set")).withChild(query);
    if (!to.isEmpty())
        iq.setAttribute(QStringLiteral("to"), to);
    return iq;
}

void XmppImClient::catchUpArchive(const QString &afterId, int pagesLeft)
{
    QString queryId;
    const XmlElement request = archiveQuery({}, afterId, &queryId);
    // Group control messages are replayed only if this device has a position to continue from or
    // has read the archive to its end before. A first full read on a new device therefore does not
    // carry out old invitations and answers again.
    if (!afterId.isEmpty() || (m_store && m_store->setting(kArchiveReadKey)[QStringLiteral("done")].toBool()))
        m_controlQueryIds.insert(queryId);
    m_stream->sendIq(request,
                     [this, queryId, afterId, pagesLeft, alive = std::weak_ptr<bool>(m_alive)](const XmlElement &reply) {
                         if (!alive.lock())
                             return;
                         // The archive sends a page's results before this reply, so the ids are no
                         // longer needed and the query is closed.
                         m_ownQueryIds.remove(queryId);
                         m_controlQueryIds.remove(queryId);
                         if (!m_inOfflinePhase)
                             return;
                         if (reply.attribute(QStringLiteral("type")) == QLatin1String("error")) {
                             // The remembered position is gone from the archive: read it from its start.
                             if (!afterId.isEmpty() && XmppStream::errorCondition(reply) == QLatin1String("item-not-found"))
                                 catchUpArchive({}, pagesLeft - 1);
                             else
                                 finishOfflinePhase();
                             return;
                         }
                         const XmlElement fin = reply.firstChild(QStringLiteral("fin"), kMamNs);
                         const QString last = fin.firstChild(QStringLiteral("set"), kRsmNs).childText(QStringLiteral("last"));
                         if (!last.isEmpty()) {
                             m_lastArchiveId = last;
                             if (m_store)
                                 m_store->setSetting(QStringLiteral("archive"), QJsonObject{{"last", last}});
                         }
                         // A page without a last id is empty and must count as the end even if it
                         // is not marked complete: asking for the next page with an empty id would
                         // start again at the beginning.
                         const bool complete = fin.attribute(QStringLiteral("complete")) == QLatin1String("true") || last.isEmpty();
                         if (complete && m_store)
                             m_store->setSetting(kArchiveReadKey, QJsonObject{{QStringLiteral("done"), true}});
                         // The next page follows the last id of this one. When the page allowance
                         // is used up the phase is finished anyway, so the messages collected so
                         // far are delivered.
                         if (!complete && pagesLeft > 1)
                             catchUpArchive(last, pagesLeft - 1);
                         else
                             finishOfflinePhase();
                     });
}

// A group's room keeps its own archive: each join reads it from the last id this device has
// seen (from the start on a new device or for a new member), so nothing said while away is
// missed; messages already here are skipped.
void XmppImClient::catchUpRoom(const QString &groupId, const QString &afterId, int pagesLeft)
{
    if (!m_store)
        return;
    // The mark stays set across all pages and is removed on each path that ends the reading. While
    // it is set, noteRoomArchiveId leaves the position alone and the short overload starts no
    // second reading of the same room.
    m_roomCatchUps.insert(groupId);
    QString queryId;
    const XmlElement request = archiveQuery(groupJid(groupId), afterId, &queryId);
    m_stream->sendIq(request, [this, groupId, queryId, afterId, pagesLeft, alive = std::weak_ptr<bool>(m_alive)](const XmlElement &reply) {
        if (!alive.lock())
            return;
        m_ownQueryIds.remove(queryId);
        // The store may have been closed while the reply was on its way; there is then nowhere to
        // keep a position, and the reading ends.
        if (!m_store) {
            m_roomCatchUps.remove(groupId);
            return;
        }
        if (reply.attribute(QStringLiteral("type")) == QLatin1String("error")) {
            // The remembered position is gone from the room's archive: read it from its start.
            if (!afterId.isEmpty() && pagesLeft > 1 && XmppStream::errorCondition(reply) == QLatin1String("item-not-found"))
                catchUpRoom(groupId, {}, pagesLeft - 1);
            else
                m_roomCatchUps.remove(groupId);
            return;
        }
        const XmlElement fin = reply.firstChild(QStringLiteral("fin"), kMamNs);
        const QString last = fin.firstChild(QStringLiteral("set"), kRsmNs).childText(QStringLiteral("last"));
        if (!last.isEmpty())
            m_store->setSetting(roomArchiveKey(groupId), QJsonObject{{"last", last}});
        // As in the own archive, an empty page ends the reading, because an empty id would ask for
        // the beginning again.
        const bool complete = fin.attribute(QStringLiteral("complete")) == QLatin1String("true") || last.isEmpty();
        if (!complete && pagesLeft > 1)
            catchUpRoom(groupId, last, pagesLeft - 1);
        else
            m_roomCatchUps.remove(groupId);
    });
}

void XmppImClient::catchUpRoom(const QString &groupId)
{
    // Starts at the stored position, which is empty for a group not read before and so means the
    // start of its archive. If a reading is already running, the call does nothing.
    if (m_store && !m_roomCatchUps.contains(groupId))
        catchUpRoom(groupId, m_store->setting(roomArchiveKey(groupId))["last"].toString(), kArchivePages);
}

void XmppImClient::finishOfflinePhase()
{
    // The flag is cleared and the lists are copied and emptied before any listener runs, so a
    // message arriving during the callbacks is handled as live and not added to a finished batch.
    // Messages come before commands, and an empty batch is still handed over for the sake of the
    // finishing calls.
    m_inOfflinePhase = false;
    const QList<ImMessage> batch = m_offlineBatch + m_offlineCommands;
    m_offlineBatch.clear();
    m_offlineCommands.clear();
    m_batchIds.clear();
    if (m_store)
        handleIncoming(batch, true);
}

// ---- attachments: upload by slot, download from the upload service only

void XmppImClient::findUploadService(std::function<void(const QString &)> then)
{
    // Asks the server for its services and then each one in turn until one announces the upload
    // feature. The address found is kept, so later calls answer at once; an empty string means
    // none was found, and that is not kept, so the next call searches again.
    if (!m_uploadService.isEmpty()) {
        then(m_uploadService);
        return;
    }
    iq(XmlElement(QStringLiteral("iq"))
           .withAttribute(QStringLiteral("type"), QStringLiteral("get"))
           .withAttribute(QStringLiteral("to"), m_config.domain)
           .withChild(el(QStringLiteral("query"), kDiscoItemsNs)),
       [this, then](const XmlElement &reply, const ImError &error) {
           if (error) {
               then({});
               return;
           }
           // The list is shared because each step takes one name from it and the steps run one
           // after another as replies arrive, long after this function has returned.
           auto candidates = std::make_shared<QStringList>();
           for (const XmlElement &item : reply.firstChild(QStringLiteral("query"), kDiscoItemsNs).childrenNamed(QStringLiteral("item")))
               candidates->append(item.attribute(QStringLiteral("jid")));
           XmppSteps::run([this, candidates, then](const XmppSteps::Again &again) {
               if (candidates->isEmpty()) {
                   then({});
                   return;
               }
               const QString jid = candidates->takeFirst();
               iq(XmlElement(QStringLiteral("iq"))
                      .withAttribute(QStringLiteral("type"), QStringLiteral("get"))
                      .withAttribute(QStringLiteral("to"), jid)
                      .withChild(el(QStringLiteral("query"), kDiscoInfoNs)),
                  [this, jid, again, then](const XmlElement &info, const ImError &error) {
                      bool found = false;
                      for (const XmlElement &f : info.firstChild(QStringLiteral("query"), kDiscoInfoNs).childrenNamed(QStringLiteral("feature")))
                          found = found || f.attribute(QStringLiteral("var")) == kUploadNs;
                      // A service that answers with an error or lacks the feature is skipped and
                      // the next one is asked, so one unreachable service does not end the search.
                      if (!error && found) {
                          m_uploadService = jid;
                          then(jid);
                      } else {
                          again();
                      }
                  });
           });
       });
}

// Uploads one file and, if there is a thumbnail, calls itself once more for that. Each pass asks
// for a slot, sends the file to the slot's PUT address and stores its GET address in a copy of the
// message. An error in either pass goes to the completion and ends the work.
void XmppImClient::upload(const ImMessage &message, int bodyIndex,
                          std::function<void(const ImMessage &, const ImError &)> then)
{
    findUploadService([this, message, bodyIndex, then](const QString &service) {
        if (service.isEmpty()) {
            logUploadFailure(QStringLiteral("-"), QStringLiteral("the server offers no file upload"));
            then(message, ImError(ImErrorCode::General, QStringLiteral("The server offers no file upload")));
            return;
        }
        // The attachment first, then its thumbnail.
        const ImMessageBody &body = message.bodies.at(bodyIndex);
        // The remote address shows which pass this is: empty means the attachment itself is still
        // to be sent, filled means it has been and the thumbnail is next. The method must
        // therefore not be called for a message that is already fully uploaded.
        const bool thumbnail = !body.remoteKey.isEmpty();
        const QString path = thumbnail ? body.thumbnailLocalPath : body.localPath;
        const QString mediaType = thumbnail ? QStringLiteral("image/jpeg") : mediaTypeOf(body.localPath, body.type);
        const QString fileName = QFileInfo(path).fileName();
        const qint64 size = QFileInfo(path).size();
        XmlElement request(QStringLiteral("request"), kUploadNs);
        request.setAttribute(QStringLiteral("filename"), fileName);
        request.setAttribute(QStringLiteral("size"), QString::number(size));
        request.setAttribute(QStringLiteral("content-type"), mediaType);
        m_stream->sendIq(
            XmlElement(QStringLiteral("iq")).withAttribute(QStringLiteral("type"), QStringLiteral("get")).withAttribute(QStringLiteral("to"), service).withChild(request),
            [this, message, bodyIndex, then, path, mediaType, thumbnail, service](const XmlElement &reply) {
                const XmlElement slot = reply.firstChild(QStringLiteral("slot"), kUploadNs);
                const XmlElement put = slot.firstChild(QStringLiteral("put"));
                const QUrl putUrl(put.attribute(QStringLiteral("url")));
                const QString getUrl = slot.firstChild(QStringLiteral("get")).attribute(QStringLiteral("url"));
                // A reply that is no error but contains no slot is also a failure, and is reported
                // with the general error code.
                if (ImError error = errorOf(reply, Target::Other); error || slot.isNull()) {
                    const QString condition = XmppStream::errorCondition(reply);
                    logUploadFailure(service, QStringLiteral("slot refused: ") + (condition.isEmpty() ? QStringLiteral("no slot") : condition));
                    then(message, error ? error : ImError(ImErrorCode::General));
                    return;
                }
                // The two addresses may be on different hosts, so each is checked against its own
                // origin and not against the other.
                if (!XmppIm::isAllowedDownload(putUrl, originOf(putUrl)) || !XmppIm::isAllowedDownload(QUrl(getUrl), originOf(QUrl(getUrl)))) {
                    logUploadFailure(hostOf(putUrl), QStringLiteral("the slot's addresses are not HTTPS"));
                    then(message, ImError(ImErrorCode::General, QStringLiteral("The upload service gave an unsafe address")));
                    return;
                }
                // The origin of the download address is remembered; isAllowedDownload later
                // measures received attachment addresses against it.
                m_uploadOrigin = originOf(QUrl(getUrl));
                // The request reads from the file while it is being sent, so the file must stay
                // open until the reply has finished. The completion below holds a shared pointer
                // to it for that purpose.
                auto file = std::make_shared<QFile>(path);
                if (!file->open(QIODevice::ReadOnly)) {
                    then(message, ImError(ImErrorCode::InvalidParameter, QStringLiteral("Attachment file is missing")));
                    return;
                }
                QNetworkRequest http(putUrl);
                QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
                ssl.addCaCertificates(m_config.extraCaCertificates);
                http.setSslConfiguration(ssl);
                http.setHeader(QNetworkRequest::ContentTypeHeader, mediaType);
                http.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
                // The limit concerns standing still, not the total time: a slow upload that keeps
                // moving may take as long as it needs.
                http.setTransferTimeout(m_config.uploadStallMs);
                // Only the three header names the upload standard allows are taken over, so the
                // service cannot set others on the request. simplified() turns line breaks into
                // spaces, which keeps a value from beginning a new header line.
                for (const XmlElement &header : put.childrenNamed(QStringLiteral("header"))) {
                    const QString name = header.attribute(QStringLiteral("name"));
                    const QString value = header.text().simplified();
                    if (name == QLatin1String("Authorization") || name == QLatin1String("Cookie") || name == QLatin1String("Expires"))
                        http.setRawHeader(name.toLatin1(), value.toUtf8());
                }
                QNetworkReply *r = m_network->put(http, file.get());
                const QString host = hostOf(putUrl);
                connect(r, &QNetworkReply::finished, this, [this, r, file, message, bodyIndex, then, getUrl, thumbnail, host] {
                    r->deleteLater();
                    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    // The status is 0 when no HTTP answer arrived, for example after a lost
                    // connection or a timeout; that falls outside the 2xx range and counts as a
                    // failure.
                    if (r->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
                        // Qt's own error text names the whole address: only the status or the error's kind.
                        const QString what = status > 0 ? QStringLiteral("HTTP %1").arg(status)
                            : r->error() == QNetworkReply::OperationCanceledError || r->error() == QNetworkReply::TimeoutError
                            ? QStringLiteral("no progress for %1 s").arg(m_config.uploadStallMs / 1000.0)
                            : QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(r->error()));
                        logUploadFailure(host, QStringLiteral("PUT failed: ") + what);
                        then(message, ImError(ImErrorCode::ServerNotReachable, QStringLiteral("Upload failed")));
                        return;
                    }
                    ImMessage uploaded = message;
                    ImMessageBody &body = uploaded.bodies[bodyIndex];
                    if (thumbnail) {
                        body.thumbnailRemoteKey = getUrl;
                        then(uploaded, {});
                        return;
                    }
                    // Setting the address is also what makes the recursive call below choose the
                    // thumbnail.
                    body.remoteKey = getUrl;
                    if (body.thumbnailLocalPath.isEmpty())
                        then(uploaded, {});
                    else
                        upload(uploaded, bodyIndex, then);
                });
            });
    });
}

void XmppImClient::logUploadFailure(const QString &host, const QString &what) const
{
    qCWarning(lcXmpp).noquote() << QStringLiteral("a file upload failed (domain %1, upload service %2): %3").arg(m_config.domain, host, what);
}

bool XmppImClient::isAllowedDownload(const QUrl &url) const
{
    // Uses the origin learnt from a slot, so it must be known before a download is checked;
    // fetchFileOf makes sure of that order.
    return XmppIm::isAllowedDownload(url, m_uploadOrigin);
}

void XmppImClient::fetchMessageAttachment(const ImMessage &message, ImCompletion<ImMessage> done)
{
    fetchFileOf(message, false, std::move(done));
}

void XmppImClient::fetchMessageThumbnail(const ImMessage &message, ImCompletion<ImMessage> done)
{
    fetchFileOf(message, true, std::move(done));
}

// Downloads an attachment or its thumbnail and records the path and status in the stored message.
// Only the id of the given message is used for the work; addresses and state come from the store.
// If the upload service's origin is not known yet, a slot is requested first to learn it.
void XmppImClient::fetchFileOf(const ImMessage &given, bool thumbnail, ImCompletion<ImMessage> done)
{
    const QString id = given.messageId;
    // Failures found before the download are reported through later(), so the caller's completion
    // does not run while the caller is still inside this method.
    const auto fail = [this, given, done](const ImError &error) {
        later([given, done, error] {
            if (done)
                done(given, error);
        });
    };
    if (!m_store) {
        fail(notLoggedIn());
        return;
    }
    const auto stored = m_store->message(id);
    if (!stored || stored->bodies.isEmpty() || !stored->bodies.first().hasAttachment()) {
        fail(ImError(ImErrorCode::InvalidParameter));
        return;
    }
    const ImMessageBody &body = stored->bodies.first();
    const QString key = thumbnail ? body.thumbnailRemoteKey : body.remoteKey;
    const bool alreadyHere = thumbnail ? body.thumbnailDownloadStatus == ImDownloadStatus::Succeeded
                                       : body.downloadStatus == ImDownloadStatus::Succeeded;
    // A file that is already here is reported as a success without a new download, while a missing
    // address is a failure; the listeners are not told in either case.
    if (alreadyHere || key.isEmpty()) {
        const ImMessage m = *stored;
        later([m, done, alreadyHere] {
            if (done)
                done(m, alreadyHere ? ImError() : ImError(ImErrorCode::AttachmentDownloadFailed));
        });
        return;
    }
    const auto start = [this, id, key, thumbnail, done] {
        const auto finish = [this, id, thumbnail, done](const QString &savedPath, const ImError &error) {
            if (!m_store)
                return;
            // The message is read again because the download takes time and other fields may have
            // changed meanwhile; saving the earlier copy would undo those changes. The new state
            // is saved before the listeners and the completion are called.
            auto current = m_store->message(id);
            if (!current)
                return;
            ImMessageBody &b = current->bodies.first();
            const ImDownloadStatus status = error ? ImDownloadStatus::Failed : ImDownloadStatus::Succeeded;
            if (thumbnail) {
                b.thumbnailDownloadStatus = status;
                b.thumbnailLocalPath = savedPath;
            } else {
                b.downloadStatus = status;
                b.localPath = savedPath;
            }
            m_store->saveMessage(*current);
            notifyChat([&](ImChatListener *l) { l->didMessageAttachmentsStatusChanged(*current, error); });
            if (done)
                done(*current, error);
        };
        const QUrl url(key);
        // The address was supplied by the message's sender. It is checked before any request is
        // made, so a refused address is not contacted at all.
        if (!isAllowedDownload(url)) {
            finish({}, ImError(ImErrorCode::AttachmentDownloadFailed, QStringLiteral("Not from the upload service")));
            return;
        }
        const auto current = m_store->message(id);
        const ImMessageBody &b = current->bodies.first();
        // The sender's declared size is the limit for an attachment: with 5000 declared, the
        // download stops once more than 5000 bytes are buffered. Without a declared size the
        // general limit applies, and a thumbnail has its own.
        const qint64 cap = thumbnail ? kThumbnailCap : (b.fileLength > 0 ? b.fileLength : kAttachmentCap);
        // The file's name is this layer's: the message id and an extension from the media type.
        const QString targetStem = m_store->attachmentsDir() + QLatin1Char('/') + (thumbnail ? ImFiles::thumbnailFileName(id) : id);
        const ImBodyType bodyType = b.type;
        QNetworkRequest http(url);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_config.extraCaCertificates);
        http.setSslConfiguration(ssl);
        // Redirects are not followed, since one could lead away from the origin that was just
        // checked. The redirect answer itself then fails the test for status 200.
        http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *r = m_network->get(http);
        auto data = std::make_shared<QByteArray>();
        auto tooLarge = std::make_shared<bool>(false);
        connect(r, &QNetworkReply::readyRead, this, [r, data, cap, tooLarge] {
            data->append(r->readAll());
            // The size is checked as data arrives, so an oversized file is cut off early instead
            // of filling memory. The flag is set before abort(), because abort() itself triggers
            // the finished handler, which reads it to give the right reason.
            if (data->size() > cap) {
                *tooLarge = true;
                r->abort();
            }
        });
        connect(r, &QNetworkReply::finished, this, [r, data, tooLarge, targetStem, thumbnail, bodyType, finish] {
            r->deleteLater();
            data->append(r->readAll());
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Only a plain 200 is accepted; other successful codes, such as 206 for partial
            // content, would not stand for the whole file.
            if (*tooLarge || r->error() != QNetworkReply::NoError || status != 200) {
                finish({}, ImError(ImErrorCode::AttachmentDownloadFailed,
                                   *tooLarge ? QStringLiteral("Larger than declared") : QStringLiteral("Download failed")));
                return;
            }
            // Parameters after the semicolon are cut off: "image/png; charset=binary" becomes
            // "image/png", which is what the choice of extension needs.
            const QString mediaType = r->header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0);
            const QString target = thumbnail ? targetStem : targetStem + extensionOf(mediaType, bodyType);
            QFile out(target);
            // A file left from an earlier attempt is overwritten, and a short write, as on a full
            // disk, counts as a failure, so an incomplete file is not recorded as downloaded.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*data) != data->size()) {
                finish({}, ImError(ImErrorCode::AttachmentDownloadFailed, QStringLiteral("Could not be stored")));
                return;
            }
            // Closed before the result is reported, so that the buffered data is written out by
            // the time a listener opens the path.
            out.close();
            finish(target, {});
        });
    };
    if (!m_uploadOrigin.isEmpty()) {
        start();
        return;
    }
    // The upload service's address is learnt from a slot it gives this account.
    findUploadService([this, start, fail](const QString &service) {
        if (service.isEmpty()) {
            fail(ImError(ImErrorCode::AttachmentDownloadFailed, QStringLiteral("No upload service")));
            return;
        }
        XmlElement request(QStringLiteral("request"), kUploadNs);
        // A slot for a one-byte file is requested only to see which address the service hands out
        // for downloads; nothing is uploaded to it.
        request.setAttribute(QStringLiteral("filename"), QStringLiteral("probe.bin"));
        request.setAttribute(QStringLiteral("size"), QStringLiteral("1"));
        request.setAttribute(QStringLiteral("content-type"), QStringLiteral("application/octet-stream"));
        m_stream->sendIq(XmlElement(QStringLiteral("iq")).withAttribute(QStringLiteral("type"), QStringLiteral("get")).withAttribute(QStringLiteral("to"), service).withChild(request),
                         [this, start](const XmlElement &reply) {
                             const QUrl get(reply.firstChild(QStringLiteral("slot"), kUploadNs).firstChild(QStringLiteral("get")).attribute(QStringLiteral("url")));
                             // The origin is set before start() runs, because start() checks the
                             // attachment's address against it at once. Later downloads find it
                             // already known and skip this request.
                             m_uploadOrigin = originOf(get);
                             start();
                         });
    });
}

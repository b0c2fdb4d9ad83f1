// Conversations, messages and attachments of the embedded client.
#include "im/local/LocalImClient.h"


#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/ImJson.h"
#include "im/local/LocalImStore.h"

// ---- sending

void LocalImClient::transmit(const ImMessage &message, ImCompletion<ImMessage> done)
{
    // Command messages are not kept in the store, so there is no saved state to update for them.
    // Reading the first body requires a message with at least one.
    const bool isCommand = message.bodies.first().type == ImBodyType::Command;
    // The message and the completion are captured by copy, since the caller's objects may be gone
    // when this runs.
    later([this, message, isCommand, done] {
        // The captured message is const inside this lambda, so the outcome goes into a second
        // copy.
        ImMessage sent = message;
        const ImError error = m_service.submitMessage(m_username, sent);
        // Acceptance by the service already counts as Delivered; nothing waits here for the other
        // side.
        sent.deliveryState = error ? ImDeliveryState::Failed : ImDeliveryState::Delivered;
        // Saved before anyone is told, so a listener that reloads the message finds its final
        // state.
        if (m_store && !isCommand)
            m_store->setDeliveryState(sent.messageId, sent.deliveryState);
        // failSend receives the completion, so this path ends here; going on would also announce
        // the failed message as sent.
        if (error) {
            failSend(sent, error, done);
            return;
        }
        notifyChat([&](ImChatListener *l) { l->didSendMessage(sent, {}); });
        if (done)
            done(sent, {});
    });
}

// Acknowledges one message to its sender. A failure is silent and leaves the stored flag as it
// was, so a later call can try again.
void LocalImClient::sendReadAck(const ImMessage &message)
{
    // Applies to one-to-one chats and to messages of others; group and room messages and the
    // user's own are ignored.
    if (!isLoggedIn() || message.messageType != ImConversationType::Chat || message.from == m_username)
        return;
    const QString id = message.messageId;
    const QString sender = message.from;
    later([this, id, sender] {
        // The session may have ended while this was queued, so login is checked again. An error
        // converts to true, which leaves the message unmarked if the service refused.
        if (!isLoggedIn() || m_service.sendReadAck(m_username, sender, id))
            return;
        if (m_store)
            m_store->setReadAcked(id);
    });
}

// ---- receiving

ImMessage LocalImClient::acceptIncoming(const ImMessage &incoming, bool *isNew)
{
    // Dropped messages are returned just as they came, with isNew still false.
    ImMessage message = incoming;
    *isNew = false;
    // Ids become file names: anything but the service's own form is dropped.
    if (!ImFiles::isSafeId(message.messageId) || message.conversationChatter.isEmpty() || !m_store)
        return message;
    // A stored id means a repeated delivery; saving it again would reset its read flags. Messages
    // without bodies are refused because later code reads the first one.
    if (message.bodies.isEmpty() || m_store->hasMessage(message.messageId))
        return message;
    // The read flags start afresh, as they describe this user's view of the message.
    message.isRead = false;
    message.isReadAcked = false;
    message.deliveryState = ImDeliveryState::Delivered;
    for (int i = 0; i < message.bodies.size(); ++i) {
        ImMessageBody &body = message.bodies[i];
        // Paths belong to one device, so whatever the message carried is cleared before this
        // device's own files are entered.
        body.localPath.clear();
        body.thumbnailLocalPath.clear();
        if (!body.hasAttachment())
            continue;
        // Thumbnails come with the message; the attachment itself when asked for.
        if (!body.thumbnailRemoteKey.isEmpty()) {
            // The body index goes into the name, so two thumbnails of one message do not share a
            // file.
            const QString target = m_store->attachmentsDir() + QLatin1Char('/')
                + ImFiles::thumbnailFileName(message.messageId, i);
            // fetchFile returns an error, hence the negation. A missing thumbnail does not cost
            // the user the message: it is kept with status Failed.
            const bool ok = !m_service.fetchFile(m_username, body.thumbnailRemoteKey, target);
            body.thumbnailDownloadStatus = ok ? ImDownloadStatus::Succeeded : ImDownloadStatus::Failed;
            if (ok)
                body.thumbnailLocalPath = target;
        }
    }
    *isNew = true;
    // Commands are handed to listeners but not saved, and they do not open a conversation. For the
    // rest the conversation is made sure of before its message is written.
    if (message.bodies.first().type != ImBodyType::Command) {
        m_store->ensureConversation(message.conversationChatter, message.messageType);
        m_store->saveMessage(message);
    }
    return message;
}

// Stores a batch first and reports it afterwards, so listeners called for the first message
// already find the whole batch in the store.
void LocalImClient::handleMessages(const QList<ImMessage> &incoming, bool offline)
{
    QList<ImMessage> messages;
    QList<ImMessage> commands;
    for (const ImMessage &raw : incoming) {
        bool isNew = false;
        const ImMessage message = acceptIncoming(raw, &isNew);
        if (!isNew)
            continue;
        if (message.bodies.first().type == ImBodyType::Command)
            commands.append(message);
        else
            messages.append(message);
    }
    // The two finished notices go out even when nothing was new, so a listener waiting for the end
    // of the offline batch is not left hanging.
    if (offline) {
        if (!messages.isEmpty())
            notifyChat([&](ImChatListener *l) { l->didReceiveOfflineMessages(messages); });
        notifyChat([](ImChatListener *l) { l->didFinishedReceiveOfflineMessages(); });
        if (!commands.isEmpty())
            notifyChat([&](ImChatListener *l) { l->didReceiveOfflineCmdMessages(commands); });
        notifyChat([](ImChatListener *l) { l->didFinishedReceiveOfflineCmdMessages(); });
    } else {
        // Live messages are reported one by one, ordinary ones ahead of commands: a batch of
        // command C then message M arrives as M, then C.
        for (const ImMessage &message : std::as_const(messages))
            notifyChat([&](ImChatListener *l) { l->didReceiveMessage(message); });
        for (const ImMessage &message : std::as_const(commands))
            notifyChat([&](ImChatListener *l) { l->didReceiveCmdMessage(message); });
    }
    // Commands alone change no conversation, so they do not trigger this notice.
    if (!messages.isEmpty())
        notifyConversations(true);
}

void LocalImClient::fetchMessageAttachment(const ImMessage &message, ImCompletion<ImMessage> done)
{
    fetchFileOf(message, false, std::move(done));
}

void LocalImClient::fetchMessageThumbnail(const ImMessage &message, ImCompletion<ImMessage> done)
{
    fetchFileOf(message, true, std::move(done));
}

// Downloads a file of the first body and records the result in the stored message. Listeners hear
// of it when a download was tried; the early exits answer the completion alone.
void LocalImClient::fetchFileOf(const ImMessage &given, bool thumbnail, ImCompletion<ImMessage> done)
{
    const QString id = given.messageId;
    later([this, id, given, thumbnail, done] {
        // Captures by reference, which holds because it is called before the enclosing lambda
        // returns.
        const auto finish = [&](const ImMessage &m, const ImError &error) {
            notifyChat([&](ImChatListener *l) { l->didMessageAttachmentsStatusChanged(m, error); });
            if (done)
                done(m, error);
        };
        if (!isLoggedIn() || !m_store) {
            if (done)
                done(given, ImError(ImErrorCode::UserNotLoggedIn));
            return;
        }
        // Keys and statuses come from the store rather than from the caller's copy, which may be
        // older than the last download.
        auto stored = m_store->message(id);
        if (!stored || stored->bodies.isEmpty() || !stored->bodies.first().hasAttachment()) {
            if (done)
                done(given, ImError(ImErrorCode::InvalidParameter));
            return;
        }
        ImMessage message = *stored;
        // A reference into the message copy, so the edits below are part of what is saved and
        // reported.
        ImMessageBody &body = message.bodies.first();
        const QString key = thumbnail ? body.thumbnailRemoteKey : body.remoteKey;
        const bool alreadyHere = thumbnail ? body.thumbnailDownloadStatus == ImDownloadStatus::Succeeded
                                           : body.downloadStatus == ImDownloadStatus::Succeeded;
        // Nothing to fetch: a finished download succeeds at once with the stored message, while an
        // empty key without one gives AttachmentDownloadFailed.
        if (alreadyHere || key.isEmpty()) {
            if (done)
                done(message, key.isEmpty() && !alreadyHere ? ImError(ImErrorCode::AttachmentDownloadFailed)
                                                             : ImError());
            return;
        }
        const QString target = m_store->attachmentsDir() + QLatin1Char('/')
            + (thumbnail ? ImFiles::thumbnailFileName(id) : ImFiles::attachmentFileName(id, body.type));
        const ImError error = m_service.fetchFile(m_username, key, target);
        const ImDownloadStatus status = error ? ImDownloadStatus::Failed : ImDownloadStatus::Succeeded;
        // On failure the path is emptied, so no reader is pointed at a file that did not arrive.
        // The Failed status still permits another try.
        if (thumbnail) {
            body.thumbnailDownloadStatus = status;
            body.thumbnailLocalPath = error ? QString() : target;
        } else {
            body.downloadStatus = status;
            body.localPath = error ? QString() : target;
        }
        // Failures are saved as well, and before the notice, so listeners and store agree.
        m_store->saveMessage(message);
        finish(message, error);
    });
}

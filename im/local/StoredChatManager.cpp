/*
 * Answers conversation, message and option calls from the local store and m_options, and runs the
 * shared part of a send before handing it to transmit. While m_store is null, queries give empty
 * results and changes to conversations and messages are dropped. Changes are written to the store
 * before listeners hear of them, so a listener can read the new state. Results of push option
 * calls and failed sends go through later and so arrive after the call has returned.
 */
#include "im/local/StoredChatManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUuid>

#include "im/ImChatListener.h"
#include "im/local/ImJson.h"
#include "im/local/LocalImStore.h"

namespace {

const char kAutoLogin[] = "autoLogin";
const char kUseIp[] = "useIp";
const char kAutoFetchBuddies[] = "autoFetchBuddyList";
const char kDeleteOnLeave[] = "deleteConversationWhenLeaveGroup";

} // namespace

StoredChatManager::StoredChatManager() = default;

StoredChatManager::~StoredChatManager()
{
    *m_alive = false;
}

// The call is always queued, even from the main thread, so fn never runs inside the caller. The
// weak reference is tested just before fn: the closures capture a bare this, and once this object
// is gone m_alive has expired and fn is skipped.
void StoredChatManager::later(std::function<void()> fn) const
{
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, fn = std::move(fn)] {
            if (alive.lock())
                fn();
        },
        Qt::QueuedConnection);
}

void StoredChatManager::notifyChat(const std::function<void(ImChatListener *)> &f) const
{
    m_chatListeners.notify(f);
}

void StoredChatManager::addListener(ImChatListener *listener)
{
    m_chatListeners.add(listener);
}

void StoredChatManager::removeListener(ImChatListener *listener)
{
    m_chatListeners.remove(listener);
}

// ---- options, kept with the client's session for the next launch

void StoredChatManager::saveOption(const QString &key, bool value)
{
    // m_options changes before the save, since saveSession writes out m_options.
    m_options[key] = value;
    saveSession();
}

bool StoredChatManager::isAutoLoginEnabled() const { return m_options[kAutoLogin].toBool(false); }
void StoredChatManager::setAutoLoginEnabled(bool enabled) { saveOption(QLatin1String(kAutoLogin), enabled); }
bool StoredChatManager::isUseIp() const { return m_options[kUseIp].toBool(false); }
void StoredChatManager::setUseIp(bool useIp) { saveOption(QLatin1String(kUseIp), useIp); }
bool StoredChatManager::isAutoFetchBuddyList() const { return m_options[kAutoFetchBuddies].toBool(false); }
void StoredChatManager::setAutoFetchBuddyList(bool enabled) { saveOption(QLatin1String(kAutoFetchBuddies), enabled); }
// Unlike the other options this one counts as on until something else is saved: a missing key
// gives true.
bool StoredChatManager::isDeleteConversationWhenLeaveGroup() const { return m_options[kDeleteOnLeave].toBool(true); }
void StoredChatManager::setDeleteConversationWhenLeaveGroup(bool enabled)
{
    saveOption(QLatin1String(kDeleteOnLeave), enabled);
}

// ---- conversations

QList<ImConversation> StoredChatManager::conversations() const
{
    QList<ImConversation> list;
    if (!m_store)
        return list;
    for (const auto &row : m_store->conversationRows()) {
        ImConversation c;
        c.chatter = row.chatter;
        c.type = row.type;
        c.ext = row.ext;
        c.latestMessage = m_store->latestMessage(row.chatter);
        c.unreadCount = m_store->unreadCount(row.chatter);
        list.append(c);
    }
    return list;
}

// Opens the conversation, creating its row when there is none. The type of the row read back wins
// over the type passed in; without a store or a chatter the caller gets a bare conversation and
// nothing is written.
ImConversation StoredChatManager::conversation(const QString &chatter, ImConversationType type)
{
    ImConversation c;
    c.chatter = chatter;
    c.type = type;
    if (!m_store || chatter.isEmpty())
        return c;
    // Has to come before the read: row is dereferenced without a test, relying on
    // ensureConversation to have made it.
    m_store->ensureConversation(chatter, type);
    const auto row = m_store->conversationRow(chatter);
    c.type = row->type;
    c.ext = row->ext;
    c.latestMessage = m_store->latestMessage(chatter);
    c.unreadCount = m_store->unreadCount(chatter);
    return c;
}

// There is nothing to load, as conversations() reads the store each time; the call only tells
// listeners, and with notify false it does nothing.
void StoredChatManager::loadAllConversationsFromDatabase(bool notify)
{
    if (notify)
        notifyConversations(false);
}

void StoredChatManager::notifyConversations(bool unreadChanged)
{
    const QList<ImConversation> list = conversations();
    notifyChat([&](ImChatListener *l) { l->didUpdateConversationList(list); });
    if (unreadChanged)
        notifyChat([](ImChatListener *l) { l->didUnreadMessagesCountChanged(); });
}

void StoredChatManager::setConversationExt(const QString &chatter, const QVariantMap &ext)
{
    if (m_store)
        m_store->setConversationExt(chatter, ext);
}

void StoredChatManager::removeConversation(const QString &chatter, bool deleteMessages, bool notify)
{
    removeConversations({chatter}, deleteMessages, notify);
}

void StoredChatManager::removeConversations(const QStringList &chatters, bool deleteMessages, bool notify)
{
    if (!m_store)
        return;
    bool hadUnread = false;
    for (const QString &chatter : chatters) {
        // Asked before the row and messages go, as the count may not survive them. One
        // conversation with unread messages is enough: with counts 0, 3 and 5 the third is not
        // even queried.
        hadUnread = hadUnread || m_store->unreadCount(chatter) > 0;
        m_store->removeConversation(chatter);
        if (deleteMessages)
            m_store->deleteMessages(chatter);
    }
    if (notify)
        notifyConversations(hadUnread);
}

void StoredChatManager::removeAllConversations(bool deleteMessages, bool notify)
{
    if (!m_store)
        return;
    // Names are collected first, so the removal does not run inside a walk over the rows, and the
    // single call below means one notification for all of them.
    QStringList chatters;
    for (const auto &row : m_store->conversationRows())
        chatters.append(row.chatter);
    removeConversations(chatters, deleteMessages, notify);
}

QList<ImMessage> StoredChatManager::loadMessages(const QString &chatter, qint64 beforeMs, int count) const
{
    return m_store ? m_store->messages(chatter, beforeMs, count) : QList<ImMessage>();
}

std::optional<ImMessage> StoredChatManager::message(const QString &messageId) const
{
    return m_store ? m_store->message(messageId) : std::nullopt;
}

void StoredChatManager::markAllMessagesAsRead(const QString &chatter)
{
    if (!m_store || m_store->unreadCount(chatter) == 0)
        return;
    m_store->markAllRead(chatter);
    notifyChat([](ImChatListener *l) { l->didUnreadMessagesCountChanged(); });
}

void StoredChatManager::markMessageAsRead(const QString &chatter, const QString &messageId)
{
    if (!m_store)
        return;
    const auto stored = m_store->message(messageId);
    // A message of another conversation is left untouched, and one already read raises no second
    // count signal.
    if (!stored || stored->isRead || stored->conversationChatter != chatter)
        return;
    m_store->markRead(chatter, messageId);
    notifyChat([](ImChatListener *l) { l->didUnreadMessagesCountChanged(); });
}

void StoredChatManager::removeMessage(const QString &chatter, const QString &messageId)
{
    if (m_store)
        m_store->deleteMessage(chatter, messageId);
}

int StoredChatManager::unreadMessagesCount() const
{
    return m_store ? m_store->totalUnreadCount() : 0;
}

bool StoredChatManager::updateMessageExt(const ImMessage &message)
{
    if (!m_store)
        return false;
    auto stored = m_store->message(message.messageId);
    if (!stored)
        return false;
    // Only ext comes from the caller; the other fields are saved back as the store had them.
    stored->ext = message.ext;
    m_store->saveMessage(*stored);
    return true;
}

bool StoredChatManager::insertMessage(const ImMessage &message)
{
    if (!m_store || message.conversationChatter.isEmpty() || message.bodies.isEmpty())
        return false;
    ImMessage stored = message;
    // An id that passes isSafeId is kept; otherwise a new one of 32 hex digits is made.
    if (!ImFiles::isSafeId(stored.messageId))
        stored.messageId = QUuid::createUuid().toString(QUuid::Id128);
    if (stored.timestamp == 0)
        stored.timestamp = storeTimeMs();
    // Attachments of inserted messages are not copied: only text-like records are inserted.
    const bool created = m_store->ensureConversation(stored.conversationChatter, stored.messageType);
    m_store->saveMessage(stored);
    // Runs after insertMessage has returned. A read message in a known conversation raises no
    // signal; an unread one updates both the list and the count, a read one in a new conversation
    // only the list.
    later([this, created, unread = !stored.isRead] {
        if (created || unread)
            notifyConversations(unread);
    });
    return true;
}

// ---- push options: kept on the device
std::optional<ImPushOptions> StoredChatManager::pushOptions() const
{
    if (!m_store)
        return std::nullopt;
    return ImJson::toPushOptions(m_store->setting(QStringLiteral("pushOptions")));
}

void StoredChatManager::updatePushOptions(const ImPushOptions &options, ImCompletion<ImPushOptions> done)
{
    // Login is tested when the queued call runs, not when it is made, so a logout in between gives
    // UserNotLoggedIn.
    later([this, options, done] {
        if (!isLoggedIn()) {
            if (done)
                done({}, ImError(ImErrorCode::UserNotLoggedIn));
            return;
        }
        // Out-of-range values are corrected rather than refused: a displayStyle of 5 becomes 1, a
        // noDisturbStatus of -1 becomes 0, and an hour of 25 becomes -1. On success done gets the
        // corrected options, not the ones passed in.
        ImPushOptions saved = options;
        saved.displayStyle = qBound(0, saved.displayStyle, 1);
        saved.noDisturbStatus = qBound(0, saved.noDisturbStatus, 2);
        const auto hour = [](int h) { return (h >= 0 && h <= 24) ? h : -1; };
        saved.noDisturbStart = hour(saved.noDisturbStart);
        saved.noDisturbEnd = hour(saved.noDisturbEnd);
        m_store->setSetting(QStringLiteral("pushOptions"), ImJson::fromPushOptions(saved));
        if (done)
            done(saved, {});
    });
}

void StoredChatManager::setApnsNickname(const QString &nickname, ImDone done)
{
    later([this, nickname, done] {
        if (!isLoggedIn()) {
            if (done)
                done(ImError(ImErrorCode::UserNotLoggedIn));
            return;
        }
        // The nickname shares one setting with the other push options, so the whole record is
        // read, changed and written back; writing the nickname alone would drop the rest.
        ImPushOptions options = *pushOptions();
        options.nickname = nickname;
        m_store->setSetting(QStringLiteral("pushOptions"), ImJson::fromPushOptions(options));
        if (done)
            done({});
    });
}

ImMessage StoredChatManager::sendMessage(const ImMessage &message, ImCompletion<ImMessage> done)
{
    return sendInternal(message, false, std::move(done));
}

// A message known to the store is resent as stored, whatever the caller changed in its copy; an
// unknown one goes out as passed in. Either keeps its id only if isSafeId accepts it.
ImMessage StoredChatManager::resendMessage(const ImMessage &message, ImCompletion<ImMessage> done)
{
    ImMessage stored = message;
    if (m_store) {
        if (const auto known = m_store->message(message.messageId))
            stored = *known;
    }
    return sendInternal(stored, ImFiles::isSafeId(stored.messageId), std::move(done));
}

QString StoredChatManager::outgoingAttachmentName(const ImMessage &message, const ImMessageBody &body, int index) const
{
    return ImFiles::attachmentFileName(message.messageId, body.type, index);
}

ImError StoredChatManager::storeOutgoingAttachments(ImMessage &message) const
{
    for (int i = 0; i < message.bodies.size(); ++i) {
        ImMessageBody &body = message.bodies[i];
        if (!body.hasAttachment())
            continue;
        const QString target = m_store->attachmentsDir() + QLatin1Char('/') + outgoingAttachmentName(message, body, i);
        if (QFileInfo(body.localPath).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
            continue; // a resend of what is already ours
        if (!QFileInfo(body.localPath).isFile())
            return ImError(ImErrorCode::InvalidParameter, QStringLiteral("Attachment file is missing"));
        // Set only when the picture was re-encoded; anything else, an unreadable picture or a
        // failed save included, falls through to the plain copy below.
        bool stored = false;
        if (body.type == ImBodyType::Image) {
            QImage image(body.localPath);
            if (!image.isNull()) {
                body.width = image.width();
                body.height = image.height();
                // A picture stored under a JPEG name is JPEG: compressed as asked, and a picture
                // of another format re-encoded at full quality.
                const QString suffix = QFileInfo(target).suffix().toLower();
                const bool jpegName = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
                // save takes the format from target's suffix. A compressionQuality of 0.5 is saved
                // at 50; a PNG at 1.0 bound for a .jpg name is re-encoded at 100, while a JPEG at
                // 1.0 is left to the plain copy and keeps its bytes.
                if (body.compressionQuality < 1.0 || (jpegName && QImageReader::imageFormat(body.localPath) != "jpeg"))
                    stored = image.save(target, nullptr, qBound(0, int(body.compressionQuality * 100), 100));
            }
        }
        if (!stored && !ImFiles::copyReplacing(body.localPath, target))
            return ImError(ImErrorCode::General, QStringLiteral("Attachment could not be stored"));
        // The sender sees its own picture at once, as a local thumbnail.
        const QString thumbnail = m_store->attachmentsDir() + QLatin1Char('/') + ImFiles::thumbnailFileName(message.messageId, i);
        if (ImFiles::writeThumbnail(body, target, thumbnail))
            body.thumbnailLocalPath = thumbnail;
        // Redirected only now, after the source has been read. The length is taken from the stored
        // file, as re-encoding can change it.
        body.localPath = target;
        body.fileLength = QFileInfo(target).size();
        body.downloadStatus = ImDownloadStatus::Succeeded;
        body.thumbnailDownloadStatus = ImDownloadStatus::Succeeded;
    }
    return {};
}

ImMessage StoredChatManager::sendInternal(ImMessage message, bool keepId, ImCompletion<ImMessage> done)
{
    if (!keepId || message.messageId.isEmpty())
        message.messageId = QUuid::createUuid().toString(QUuid::Id128);
    // Either address fills in the other: with to "bob" and no chatter the conversation is "bob",
    // and the reverse. If both are empty, the check on to below rejects the send.
    if (message.conversationChatter.isEmpty())
        message.conversationChatter = message.to;
    if (message.to.isEmpty())
        message.to = message.conversationChatter;
    const QString sender = sessionUser();
    // Sender, time and state are set afresh on every send, so a resend carries a new time and
    // loses its earlier state.
    message.from = sender;
    message.timestamp = storeTimeMs();
    message.isRead = true;
    message.isReadAcked = false;
    message.groupSenderName = message.messageType == ImConversationType::Chat ? QString() : sender;
    message.deliveryState = ImDeliveryState::Delivering;

    // Comes before the checks, so listeners hear of a send that then fails too, and see attachment
    // paths from before the copying.
    notifyChat([&](ImChatListener *l) { l->willSendMessage(message); });

    ImError error;
    if (!canSend() || !m_store)
        error = ImError(ImErrorCode::UserNotLoggedIn);
    else if (message.to.isEmpty() || message.bodies.isEmpty())
        error = ImError(ImErrorCode::InvalidParameter);
    else
        error = storeOutgoingAttachments(message);
    // A failed attempt is not saved: the caller sees Failed in the returned message, while
    // listeners and done hear of it in a later turn.
    if (error) {
        message.deliveryState = ImDeliveryState::Failed;
        failSend(message, error, done);
        return message;
    }
    // Commands are carried, never kept.
    if (message.bodies.first().type != ImBodyType::Command) {
        const bool created = m_store->ensureConversation(message.conversationChatter, message.messageType);
        m_store->saveMessage(message);
        if (created)
            later([this] { notifyConversations(false); });
    }
    transmit(message, std::move(done));
    return message;
}

// Listeners hear the failure twice, through didSendMessage with the error and through
// didFailToSendMessage, before done runs. Everything is captured by value, as the caller's objects
// may be gone by then.
void StoredChatManager::failSend(const ImMessage &message, const ImError &error, const ImCompletion<ImMessage> &done)
{
    later([this, message, error, done] {
        notifyChat([&](ImChatListener *l) { l->didSendMessage(message, error); });
        notifyChat([&](ImChatListener *l) {
            l->didFailToSendMessage(message.messageId, message.conversationChatter, error);
        });
        if (done)
            done(message, error);
    });
}

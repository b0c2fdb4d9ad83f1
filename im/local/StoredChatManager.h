#pragma once

#include <QJsonObject>

#include <functional>
#include <memory>

#include "im/ImChatManager.h"
#include "im/ImListenerSet.h"

class LocalImStore;

// The device-side half of a chat manager, the same for every client whatever carries its
// messages: listeners, the options, and conversations, stored messages and unread counts in
// the logged-in user's LocalImStore.
class StoredChatManager : public ImChatManager
{
public:
    StoredChatManager();
    ~StoredChatManager() override;

    void addListener(ImChatListener *listener) override;
    void removeListener(ImChatListener *listener) override;

    bool isAutoLoginEnabled() const override;
    void setAutoLoginEnabled(bool enabled) override;
    bool isUseIp() const override;
    void setUseIp(bool useIp) override;
    bool isAutoFetchBuddyList() const override;
    void setAutoFetchBuddyList(bool enabled) override;
    bool isDeleteConversationWhenLeaveGroup() const override;
    void setDeleteConversationWhenLeaveGroup(bool enabled) override;

    QList<ImConversation> conversations() const override;
    ImConversation conversation(const QString &chatter, ImConversationType type) override;
    void loadAllConversationsFromDatabase(bool notify) override;
    void setConversationExt(const QString &chatter, const QVariantMap &ext) override;
    void removeConversation(const QString &chatter, bool deleteMessages, bool notify) override;
    void removeConversations(const QStringList &chatters, bool deleteMessages, bool notify) override;
    void removeAllConversations(bool deleteMessages, bool notify) override;
    QList<ImMessage> loadMessages(const QString &chatter, qint64 beforeMs, int count) const override;
    std::optional<ImMessage> message(const QString &messageId) const override;
    void markAllMessagesAsRead(const QString &chatter) override;
    void markMessageAsRead(const QString &chatter, const QString &messageId) override;
    void removeMessage(const QString &chatter, const QString &messageId) override;
    int unreadMessagesCount() const override;
    bool updateMessageExt(const ImMessage &message) override;
    bool insertMessage(const ImMessage &message) override;
    // A resend goes out under its stored id when that id is one the layer made.
    ImMessage sendMessage(const ImMessage &message, ImCompletion<ImMessage> done = {}) override;
    ImMessage resendMessage(const ImMessage &message, ImCompletion<ImMessage> done = {}) override;

    std::optional<ImPushOptions> pushOptions() const override;
    void updatePushOptions(const ImPushOptions &options, ImCompletion<ImPushOptions> done) override;
    void setApnsNickname(const QString &nickname, ImDone done) override;

protected:
    // Runs fn on the main thread in a later turn of the event loop, unless this client is gone.
    void later(std::function<void()> fn) const;
    void notifyChat(const std::function<void(ImChatListener *)> &f) const;
    void notifyConversations(bool unreadChanged);
    // The time given to a locally inserted message that has none.
    virtual qint64 storeTimeMs() = 0;
    // Writes the options (m_options) with the client's session file.
    virtual void saveSession() const = 0;
    void saveOption(const QString &key, bool value);
    // The store half of every send: the message made ready (a new id unless keepId, as for a
    // resend; sender, time, state), willSendMessage, the checks, its attachments copied into
    // the store, the message saved with its conversation (commands are not kept); then
    // transmit carries it.
    ImMessage sendInternal(ImMessage message, bool keepId, ImCompletion<ImMessage> done);
    // The logged-in user (empty when none) and whether a message may be sent now.
    virtual QString sessionUser() const = 0;
    virtual bool canSend() const = 0;
    // Copies the message's attachments into the store under names of the layer's own (a
    // picture compressed when asked), with the sender's own thumbnail.
    ImError storeOutgoingAttachments(ImMessage &message) const;
    // The stored file's name: the message id and an extension for the body's type.
    virtual QString outgoingAttachmentName(const ImMessage &message, const ImMessageBody &body, int index) const;
    // Carries a stored message; reports the outcome to the listeners and done.
    virtual void transmit(const ImMessage &message, ImCompletion<ImMessage> done) = 0;
    // Reports a failed send to the listeners and done, in a later turn.
    void failSend(const ImMessage &message, const ImError &error, const ImCompletion<ImMessage> &done);

    std::unique_ptr<LocalImStore> m_store; // the logged-in user's, else none
    ImListenerSet<ImChatListener> m_chatListeners;
    QJsonObject m_options;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

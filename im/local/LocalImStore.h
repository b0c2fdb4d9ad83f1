#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "im/ImTypes.h"

class ImSqlDatabase;

// One user's messages, conversations and settings on this device: an SQLite file and an
// attachments folder inside the user's own folder.
class LocalImStore
{
public:
    explicit LocalImStore(const QString &userDir);
    ~LocalImStore();

    QString attachmentsDir() const { return m_userDir + QStringLiteral("/attachments"); }
    bool isOpen() const;

    void saveMessage(const ImMessage &message);
    bool hasMessage(const QString &messageId) const;
    std::optional<ImMessage> message(const QString &messageId) const;
    // Up to count messages of the chatter older than beforeMs, oldest first.
    QList<ImMessage> messages(const QString &chatter, qint64 beforeMs, int count) const;
    std::optional<ImMessage> latestMessage(const QString &chatter) const;
    int unreadCount(const QString &chatter) const;
    int totalUnreadCount() const;
    void markAllRead(const QString &chatter);
    void markRead(const QString &chatter, const QString &messageId);
    void setReadAcked(const QString &messageId);
    void setDeliveryState(const QString &messageId, ImDeliveryState state);
    void deleteMessage(const QString &chatter, const QString &messageId);
    void deleteMessages(const QString &chatter);

    struct ConversationRow
    {
        QString chatter;
        ImConversationType type = ImConversationType::Chat;
        QVariantMap ext;
    };
    QList<ConversationRow> conversationRows() const;
    std::optional<ConversationRow> conversationRow(const QString &chatter) const;
    // Returns true when the conversation is new.
    bool ensureConversation(const QString &chatter, ImConversationType type);
    void setConversationExt(const QString &chatter, const QVariantMap &ext);
    void removeConversation(const QString &chatter);

    QJsonObject setting(const QString &key) const;
    void setSetting(const QString &key, const QJsonObject &value);

private:
    QString m_userDir;
    std::unique_ptr<ImSqlDatabase> m_db;
};

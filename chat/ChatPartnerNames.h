#pragma once

#include <QList>
#include <QSet>
#include <QString>

class QJsonObject;

struct ImConversation;
class MiniUsers;
class TableStore;

// Names and avatars of single-chat partners the mini-user table lacks (someone met through a
// card, the contacts tab, a search or on another device): asked of the back end in one request
// for all of them and kept in that table, so they last across restarts. An id the back end
// does not know is not asked again in this run; one whose request failed is, at the next ask.
class ChatPartnerNames
{
public:
    // Posted on the main thread after rows were stored; the object is the list of ids.
    static QString storedNotification() { return QStringLiteral("ChatPartnerNamesStored"); }

    static ChatPartnerNames &shared();
    explicit ChatPartnerNames(TableStore &store);

    // The partners of single chats (not the customer service, not robots) without a row.
    static QList<int> missingPartners(const QList<ImConversation> &conversations, const MiniUsers &users);

    // Sends one request for the ids not asked yet in this run; false when none was left or
    // there is no back-end session.
    bool fetch(const QList<int> &ids);

    bool isPending(int id) const { return m_pending.contains(id); }

private:
    void store(const QList<int> &asked, const QJsonObject &reply);

    TableStore &m_store;
    QSet<int> m_pending; // asked, no answer yet
    QSet<int> m_unknown; // answered without a record
};

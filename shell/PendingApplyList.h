#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// The one list of pending friend, card-exchange and group applications; its count is the
// contacts tab's badge. The pending-applications screen shows these entries.
class PendingApplyList
{
public:
    enum Style { kFriend = 0, kCardExchange = 1, kGroup = 2 };

    struct Entry
    {
        QString applicant;
        int style = kFriend; // 0 friend, 1 card exchange, 2 group
        QString text;
        QString groupId;
        QString groupName;
        QString receiver; // the IM login name the application was made to
        // A pending card exchange: the record's lId, the applicant's user id, name and
        // avatar path (relative to the back end's base address).
        int lId = 0;
        int userId = 0;
        QString name;
        QString avatar;
    };

    static PendingApplyList &shared();

    // Puts an application ("title", "groupId", "username", "groupname", "applyMessage",
    // "applyStyle") at the top; one without a non-empty "username" is ignored. A repeated
    // friend request from a listed applicant moves that entry up with the new message; a
    // group application with a group name is always an entry of its own.
    bool addNewApply(const QVariantMap &apply, const QString &receiver);
    // Replaces the card-exchange entries by these, below the IM applications.
    void setCardEntries(const QList<Entry> &cards);
    // Takes out the card exchange with this record id; false when none is listed.
    bool removeCardEntry(int lId);
    // Takes out this IM application (same applicant, kind and group); false when not listed.
    bool removeApplication(const Entry &entry);
    void clear();
    QList<Entry> dataSource() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    // Called after every change (the list's screen redraws).
    std::function<void()> onChanged;
    // Called with every new IM application (the application store keeps them).
    std::function<void(const Entry &entry)> onAdded;

private:
    void changed();

    QList<Entry> m_entries;
};

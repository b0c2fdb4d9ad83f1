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
    struct Entry
    {
        QString applicant;
        int style = 0; // 0 friend, 1 card exchange, 2 group
        QString text;
        QString groupId;
        QString groupName;
        QString receiver; // the IM login name the application was made to
    };

    static PendingApplyList &shared();

    // Puts an application ("title", "groupId", "username", "groupname", "applyMessage",
    // "applyStyle") at the top; one without a non-empty "username" is ignored.
    bool addNewApply(const QVariantMap &apply, const QString &receiver);
    void clear();
    QList<Entry> dataSource() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    // Called after every change (the list's screen redraws).
    std::function<void()> onChanged;

private:
    void changed();

    QList<Entry> m_entries;
};

/*
 * Holds the pending applications in one list shared by the whole process. New applications go to
 * the front and card exchange entries are appended as a batch. Changes are reported through
 * onChanged, while onAdded tells only of entries that addNewApply newly creates.
 */
#include "shell/PendingApplyList.h"

#include <algorithm>

PendingApplyList &PendingApplyList::shared()
{
    static PendingApplyList instance;
    return instance;
}

bool PendingApplyList::addNewApply(const QVariantMap &apply, const QString &receiver)
{
    const QString applicant = apply.value(QStringLiteral("username")).toString();
    if (apply.isEmpty() || applicant.isEmpty())
        return false;
    Entry entry;
    entry.applicant = applicant;
    entry.style = apply.value(QStringLiteral("applyStyle")).toInt();
    entry.text = apply.value(QStringLiteral("applyMessage")).toString();
    entry.groupId = apply.value(QStringLiteral("groupId")).toString();
    entry.groupName = apply.value(QStringLiteral("groupname")).toString();
    entry.receiver = receiver;
    // A group application with a group name skips the duplicate search, so one applicant can be
    // listed for several groups.
    const bool ownEntry = entry.style != kFriend && !entry.groupName.isEmpty();
    for (qsizetype i = m_entries.size() - 1; i >= 0 && !ownEntry; --i) {
        const Entry &listed = m_entries.at(i);
        if (listed.style == entry.style && listed.style != kCardExchange && listed.applicant == applicant) {
            // A repeat keeps the listed entry's fields except the text and moves it to the front;
            // onAdded stays silent.
            Entry moved = listed;
            moved.text = entry.text;
            m_entries.removeAt(i);
            m_entries.prepend(moved);
            changed();
            return true;
        }
    }
    m_entries.prepend(entry);
    if (onAdded)
        onAdded(entry);
    changed();
    return true;
}

void PendingApplyList::setCardEntries(const QList<Entry> &cards)
{
    m_entries.removeIf([](const Entry &e) { return e.style == kCardExchange; });
    // Copies each card so its style can be forced without altering the caller's list; the order
    // given is kept.
    for (Entry card : cards) {
        card.style = kCardExchange;
        m_entries.append(card);
    }
    changed();
}

bool PendingApplyList::removeCardEntry(int lId)
{
    const qsizetype removed =
        m_entries.removeIf([lId](const Entry &e) { return e.style == kCardExchange && e.lId == lId; });
    if (removed)
        changed();
    return removed > 0;
}

bool PendingApplyList::removeApplication(const Entry &entry)
{
    // Style, applicant and group id together identify an entry, and only the first match is
    // removed.
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(), [&entry](const Entry &e) {
        return e.style == entry.style && e.applicant == entry.applicant && e.groupId == entry.groupId;
    });
    if (it == m_entries.cend())
        return false;
    m_entries.erase(it);
    changed();
    return true;
}

void PendingApplyList::clear()
{
    m_entries.clear();
    changed();
}

void PendingApplyList::changed()
{
    if (onChanged)
        onChanged();
}

#include "shell/PendingApplyList.h"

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
    m_entries.prepend(entry);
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

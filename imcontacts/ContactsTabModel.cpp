/*
 * Reads the frequent contacts from the local table and keeps them in two forms: reversed for the
 * search, and sorted into letter sections for the list. Until loadLocalData() has run, the other
 * methods find no rows.
 */
#include "imcontacts/ContactsTabModel.h"

#include <QSet>

#include <algorithm>

#include "core/store/TableStore.h"

namespace {
// The card group of the frequent contacts; "[12]" must not match.
const QString kFrequentGroupPattern = QStringLiteral("%[2]%");
} // namespace

ContactsTabModel::ContactsTabModel(TableStore &store)
    : m_store(store)
{
}

void ContactsTabModel::loadLocalData()
{
    const QList<ContactsDetail> rows = m_store.searchWithStatement<ContactsDetail>(
        QStringLiteral("SELECT * FROM @t WHERE group_ids LIKE ?;"), {kFrequentGroupPattern});
    m_contactsSource = rows;
    std::reverse(m_contactsSource.begin(), m_contactsSource.end());
    m_sections = ContactSections::sortDataArray(rows);
}

void ContactsTabModel::clear()
{
    m_contactsSource.clear();
    m_sections.clear();
}

const ContactsDetail *ContactsTabModel::contactAt(int section, int row) const
{
    if (section < 0 || section >= m_sections.size())
        return nullptr;
    const QList<ContactsDetail> &contacts = m_sections.at(section).contacts;
    // The pointer goes into m_sections, so it is good only until the next loadLocalData() or
    // clear().
    return row >= 0 && row < contacts.size() ? &contacts.at(row) : nullptr;
}

QStringList ContactsTabModel::searchNames() const
{
    QStringList names;
    for (const ContactsDetail &c : m_contactsSource)
        names << ContactSections::displayName(c);
    return names;
}

QList<ContactsDetail> ContactsTabModel::contactsNamed(const QStringList &names) const
{
    QList<ContactsDetail> out;
    QSet<QString> seen;
    for (const QString &name : names) {
        // searchNames() repeats a name that two contacts share; without this check, two hits on it
        // would add both contacts twice, four rows instead of two.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        for (const ContactsDetail &c : m_contactsSource)
            if (ContactSections::displayName(c) == name)
                out << c;
    }
    return out;
}

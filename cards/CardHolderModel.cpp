/*
 * Builds the card holder's two lists from the local tables and lets a row be taken off in memory.
 * A reload fills the groups first, because the contacts listed by letter are those whose groups
 * are not among them. The organisation id must therefore be set before reloading, as it decides
 * whether the company group counts as shown.
 */
#include "cards/CardHolderModel.h"

#include <QSet>

#include <algorithm>

#include "cards/GroupIds.h"
#include "core/store/TableStore.h"

CardHolderModel::CardHolderModel(TableStore &store)
    : m_store(store)
{
}

ContactsGroupDetail CardHolderModel::companyGroup()
{
    ContactsGroupDetail group;
    group.lId = GroupIds::kCompanyGroup;
    group.name = QStringLiteral("我的公司");
    group.lv = 0;
    group.ro = 1;
    group.del = 0;
    return group;
}

void CardHolderModel::reload()
{
    m_groups.clear();
    if (m_orgId > 0)
        m_groups << companyGroup();
    QList<ContactsGroupDetail> stored = m_store.search<ContactsGroupDetail>();
    std::reverse(stored.begin(), stored.end());
    m_groups << stored;

    QSet<int> shown;
    for (const ContactsGroupDetail &g : std::as_const(m_groups))
        shown.insert(g.lId);
    QList<ContactsDetail> listed;
    for (const ContactsDetail &c : m_store.search<ContactsDetail>()) {
        if (c.del == 1)
            continue;
        const QList<int> groups = GroupIds::cardGroups(c.group_ids);
        // A contact with no group passes as well, since none_of is true for an empty list. With
        // groups 3 and 5 shown, one filed in 9 is listed and one in 5 and 9 is not.
        if (std::none_of(groups.cbegin(), groups.cend(), [&](int id) { return shown.contains(id); }))
            listed << c;
    }
    m_sections = ContactSections::sortDataArray(listed);
}

std::optional<ContactsDetail> CardHolderModel::takeContact(int section, int row)
{
    if (section < 0 || section >= m_sections.size() || row < 0 || row >= m_sections[section].contacts.size())
        return std::nullopt;
    const ContactsDetail contact = m_sections[section].contacts.takeAt(row);
    // An emptied section goes too, which moves the later section indices down by one.
    if (m_sections[section].contacts.isEmpty())
        m_sections.removeAt(section);
    return contact;
}

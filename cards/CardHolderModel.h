#pragma once

#include <QList>

#include "cards/ContactSections.h"
#include "core/model/Records.h"

class TableStore;

// What the card holder lists, read from the local tables: the card groups (the company
// group first when the user belongs to an organisation, then the stored groups in reverse)
// and, by index letter, every contact filed in none of the groups shown, so that no
// contact is left out (frequent contacts, members of a deleted group, the company group's
// members without "我的公司").
class CardHolderModel
{
public:
    explicit CardHolderModel(TableStore &store);

    void setOrgId(int orgId) { m_orgId = orgId; }
    int orgId() const { return m_orgId; }
    static ContactsGroupDetail companyGroup();

    void reload();
    const QList<ContactsGroupDetail> &groups() const { return m_groups; }
    const QList<ContactSection> &sections() const { return m_sections; }
    // Takes a contact off the list (the table keeps it until the back end agrees).
    std::optional<ContactsDetail> takeContact(int section, int row);

private:
    TableStore &m_store;
    int m_orgId = 0;
    QList<ContactsGroupDetail> m_groups;
    QList<ContactSection> m_sections;
};

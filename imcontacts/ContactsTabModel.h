#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "cards/ContactSections.h"
#include "core/model/Records.h"

class TableStore;

// The contacts tab's rows without widgets: the frequent contacts (card group "[2]") of the
// local contacts table by index letter, and the search over their names.
class ContactsTabModel
{
public:
    explicit ContactsTabModel(TableStore &store);

    // Reads the frequent contacts again.
    void loadLocalData();
    void clear();

    // The contacts as read, newest first.
    const QList<ContactsDetail> &contactsSource() const { return m_contactsSource; }
    // The letter sections that have rows, in index order.
    const QList<ContactSection> &sections() const { return m_sections; }
    QStringList sectionIndexTitles() const { return ContactSections::titles(m_sections); }
    const ContactsDetail *contactAt(int section, int row) const;

    // The display names the search runs over, in the order of contactsSource().
    QStringList searchNames() const;
    // The contacts behind the names a search returned: each contact once, in the order of
    // the names, however often its name was returned.
    QList<ContactsDetail> contactsNamed(const QStringList &names) const;

private:
    TableStore &m_store;
    QList<ContactsDetail> m_contactsSource;
    QList<ContactSection> m_sections;
};

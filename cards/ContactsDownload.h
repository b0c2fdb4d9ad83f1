#pragma once

#include <QStringList>

#include <functional>
#include <optional>

#include "core/model/Records.h"

class TableStore;

// The incremental download of the card holder's tables: contacts, card groups and pending
// applications ("/getContactsEx"), or the contacts alone ("/listContacts"). Each sends the
// time stamp of its last folded reply and folds the answer into the local tables in one
// transaction; the new stamp is kept only after that succeeded. Used by the card holder
// and the contacts tab.
class ContactsDownload
{
public:
    struct Outcome
    {
        bool merged = false;                  // code 0 and every row folded in
        std::optional<ContactsEx> contactsEx; // the reply's record (code 0 with "data")
    };
    using Done = std::function<void(const Outcome &outcome)>;

    explicit ContactsDownload(TableStore &store);

    // Sends the request; `done` runs on the main thread after the reply was folded in (or
    // refused, or the connection failed). A business error shows its "desc" once. Only one
    // "/getContactsEx" runs at a time: a call made meanwhile gets that download's outcome.
    void getContactsEx(Done done);
    void getListContacts(Done done);

    // The folding itself, in one transaction; false leaves the tables as they were. A full
    // download (time stamp 0) files contacts without groups under the default group.
    bool mergeContactsEx(const ContactsEx &contactsEx, bool fullDownload);
    bool mergeContacts(QList<ContactsDetail> contacts, bool fullDownload);

    // What a download may change in a stored row (never the device's own `inviteFlag`).
    static const QStringList &contactFields();
    static const QStringList &groupFields();
    static const QStringList &pendingFields();

private:
    TableStore &m_store;
};

/*
 * Asks the back end to delete a contact and touches the local table only once it has agreed, so a
 * refusal leaves the stored row for a later reload.
 */
#include "cards/ContactRemoval.h"

#include <QJsonObject>

#include "cards/CardReply.h"
#include "core/net/HttpUtil.h"
#include "core/store/TableStore.h"

namespace ContactRemoval {

void send(const ContactsDetail &contact, std::function<void()> removed)
{
    // The contact and callback are captured by value to stay valid until the reply arrives.
    HttpUtil::sharedManager().delContacts({{QStringLiteral("p.id"), QString::number(contact.lId)}},
                                          [contact, removed = std::move(removed)](HttpOperation *, const QJsonObject &reply) {
        if (!CardReply::accepted(reply))
            return;
        TableStore &store = TableStore::shared();
        if (store.exists(contact))
            store.remove(contact);
        // The callback may be empty, and it runs even if no row was stored.
        if (removed)
            removed();
    });
}

} // namespace ContactRemoval

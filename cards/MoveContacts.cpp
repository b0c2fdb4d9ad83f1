/*
 * Sends a contact's new group text and copies it to the local table only after the back end
 * accepts it, so a refused move leaves the local row as it was.
 */
#include "cards/MoveContacts.h"

#include <QJsonObject>

#include "cards/CardReply.h"
#include "cards/CardTables.h"
#include "core/net/HttpUtil.h"
#include "core/store/TableStore.h"

namespace MoveContacts {

void send(int lId, const QString &groupIds, std::function<void()> stored)
{
    HttpUtil::sharedManager().moveContacts(
        {{QStringLiteral("p.id"), QString::number(lId)}, {QStringLiteral("p.str1"), groupIds}},
        [lId, groupIds, stored = std::move(stored)](HttpOperation *, const QJsonObject &reply) {
            if (!CardReply::accepted(reply))
                return;
            // Written before the callback runs, so `stored` can already rely on the new groups.
            CardTables::storeGroupIds(TableStore::shared(), lId, groupIds);
            if (stored)
                stored();
        });
}

} // namespace MoveContacts

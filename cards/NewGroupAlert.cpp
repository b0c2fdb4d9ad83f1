/*
 * Asks for a group name in an alert, sends it to the back end and passes the resulting group to
 * the caller.
 */
#include "cards/NewGroupAlert.h"

#include <QJsonObject>

#include "cards/CardReply.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "platform/Alerts.h"

namespace NewGroupAlert {

void ask(const QString &title, std::function<void()> closed, std::function<void(const ContactsGroupDetail &group)> added)
{
    AlertRequest alert;
    alert.title = title;
    alert.message = QStringLiteral("请为新分组输入名称");
    alert.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
    alert.textFieldPlaceholders = {QString()};
    // Both callbacks are moved into the handler because the alert may be answered after ask has
    // returned.
    alert.onButton = [closed = std::move(closed), added = std::move(added)](int index, const QStringList &texts) {
        const QString name = texts.value(0);
        // Index 1 is "确定", the second button above. A name made only of blanks is not empty and is
        // sent.
        if (index == 1 && !name.isEmpty()) {
            HttpUtil::sharedManager().addContactsGroup({{QStringLiteral("p.str1"), name}},
                                                       [added](HttpOperation *, const QJsonObject &reply) {
                if (!CardReply::accepted(reply))
                    return;
                const std::optional<ContactsGroupDetail> group = UtilBsn::sharedUtilBsn().addContactsGroupWithResponseObject(reply);
                // An accepted reply without a group, or with an id of 0 or less, does not reach
                // `added`.
                if (group && group->lId > 0 && added)
                    added(*group);
            });
        }
        // Runs for either button and does not wait for the reply.
        if (closed)
            closed();
    };
    Alerts::presenter().present(std::move(alert));
}

} // namespace NewGroupAlert

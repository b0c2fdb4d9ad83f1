/*
 * Adds the contact card, group assignment, group management, group member and user card screens to
 * the screen registry. Each entry pairs a name with a function that makes the screen and copies
 * its opening properties out of a QVariantMap. An absent property becomes the default of the type
 * it is converted to. The contact card alone takes a whole record, whose keys are brought to one
 * form before the mapper reads it.
 */
#include "cards/CardsScreens.h"

#include <QJsonArray>
#include <QJsonObject>

#include "cards/CardScreenNames.h"
#include "cards/KIVContactsCardDetailViewController.h"
#include "cards/KIVGroupDetailListViewController.h"
#include "cards/KIVGroupManagementViewController.h"
#include "cards/KIVUserCardDetailViewController.h"
#include "cards/KIVUserDetailGroupManagementViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {

// Openers hand a contact under the reply's keys ("id") or under the field names ("lId"):
// both read the same.
QJsonValue withReplyKeys(const QJsonValue &value)
{
    // Recurses through arrays and objects into a new value, so records nested at any depth are
    // renamed too; plain values come back untouched.
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withReplyKeys(v));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject in = value.toObject();
    for (auto it = in.begin(); it != in.end(); ++it) {
        // {"lId": 7} becomes {"id": 7}. With both keys present neither is renamed, since the "lId"
        // value would otherwise overwrite the one under "id".
        const bool fieldName = it.key() == QLatin1String("lId") && !in.contains(QStringLiteral("id"));
        out.insert(fieldName ? QStringLiteral("id") : it.key(), withReplyKeys(it.value()));
    }
    return out;
}

} // namespace

void CardsScreens::registerCardGroupScreens()
{
    using namespace CardScreenNames;
    ScreenRegistry::add(kContactCard, [](const QVariantMap &p) {
        auto *screen = new KIVContactsCardDetailViewController;
        // These two are handed on as the QVariants they came in, whereas the user card below
        // converts both to int.
        screen->operationFlag = p.value(QStringLiteral("operationFlag"));
        screen->userId = p.value(QStringLiteral("userId"));
        const QJsonObject contact = QJsonObject::fromVariantMap(p.value(QStringLiteral("contactsDetail")).toMap());
        screen->setContactsDetail(RecordMapper::fromJson<ContactsDetail>(withReplyKeys(contact)));
        return screen;
    });
    ScreenRegistry::add(kGroupAssignment, [](const QVariantMap &p) {
        auto *screen = new KIVUserDetailGroupManagementViewController;
        // A missing or non-numeric id reads as 0 here.
        screen->cdId = p.value(QStringLiteral("cdId")).toInt();
        screen->isRecentContact = p.value(QStringLiteral("isRecentContact")).toBool();
        return screen;
    });
    ScreenRegistry::add(kGroupManagement, [](const QVariantMap &) { return new KIVGroupManagementViewController; });
    ScreenRegistry::add(kGroupMembers, [](const QVariantMap &p) {
        auto *screen = new KIVGroupDetailListViewController;
        screen->groupId = p.value(QStringLiteral("groupId")).toString();
        screen->groupName = p.value(QStringLiteral("groupName")).toString();
        return screen;
    });
    ScreenRegistry::add(kUserCard, [](const QVariantMap &p) {
        auto *screen = new KIVUserCardDetailViewController;
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        screen->userId = p.value(QStringLiteral("userId")).toInt();
        return screen;
    });
}

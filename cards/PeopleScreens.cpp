/*
 * Registers a factory for each of the people screens under its name from PeopleScreenNames. When a
 * screen is opened, its factory creates the controller, copies the expected entries of the
 * property map into public fields and returns it. The map's keys are therefore the contract with
 * whoever opens a screen, and an entry that no factory reads is ignored.
 */
#include "cards/CardsScreens.h"

#include "cards/CardScreenNames.h"
#include "cards/KIVCardListViewController.h"
#include "cards/KIVMyCardCreateNewViewController.h"
#include "cards/KIVPersonFollowedListViewController.h"
#include "cards/KIVStrangerCardDetailViewController.h"
#include "cards/KIVUserDetailWithEntireActionViewController.h"
#include "cards/PeopleScreenNames.h"
#include "platform/widgets/ScreenRegistry.h"

void CardsScreens::registerPeopleScreens()
{
    using namespace PeopleScreenNames;
    // Captured by value in the factories, since they run after this function has returned and its
    // locals are gone.
    const QString flag = QStringLiteral("operationFlag");
    ScreenRegistry::add(kPersonDetail, [flag](const QVariantMap &p) {
        auto *detail = new KIVUserDetailWithEntireActionViewController;
        // A missing or non-numeric entry becomes 0, so an opener that forgets the user id gets a
        // screen for user 0 and no error here.
        detail->userId = p.value(QStringLiteral("userId")).toInt();
        detail->operationFlag = p.value(flag).toInt();
        return detail;
    });
    ScreenRegistry::add(kFollowList, [flag](const QVariantMap &p) {
        auto *list = new KIVPersonFollowedListViewController;
        list->operationFlag = p.value(flag).toInt();
        return list;
    });
    ScreenRegistry::addAlias(kFollowListAlias, kFollowList);
    ScreenRegistry::add(kOwnCards, [flag](const QVariantMap &p) {
        auto *list = new KIVCardListViewController;
        list->operationFlag = p.value(flag).toInt();
        list->receiveUserId = p.value(QStringLiteral("receiveUserId")).toInt();
        return list;
    });
    ScreenRegistry::add(kOwnCardEditor, [flag](const QVariantMap &p) {
        auto *editor = new KIVMyCardCreateNewViewController;
        editor->operationFlag = p.value(flag).toInt();
        // The record travels inside a QVariant and is converted back to its type before the editor
        // receives it.
        editor->contactsDetail =
            CardScreenNames::recordFromProperty<ContactsDetail>(p.value(QStringLiteral("contactsDetail")));
        return editor;
    });
    ScreenRegistry::add(kStrangerCard, [flag](const QVariantMap &p) {
        auto *editor = new KIVStrangerCardDetailViewController;
        editor->operationFlag = p.value(flag).toInt();
        editor->contactsCardInfo =
            CardScreenNames::recordFromProperty<ContactsCardDetail>(p.value(QStringLiteral("contactsCardInfo")));
        return editor;
    });
}

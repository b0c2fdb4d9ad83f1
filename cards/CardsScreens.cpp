/*
 * Entry point for registering the card area's screens: it adds the hub, card room, card form and
 * card holder itself, then calls the two functions that register the rest. Each screen is made by
 * a function that fills it from the opening properties.
 */
#include "cards/CardsScreens.h"

#include "cards/CardScreenNames.h"
#include "cards/KIVCardDetailViewController.h"
#include "cards/KIVContactsActionViewController.h"
#include "cards/KIVContactsCardListViewController.h"
#include "cards/KIVGroupExchangeCardsViewController.h"
#include "platform/widgets/ScreenRegistry.h"

void CardsScreens::registerScreens()
{
    using namespace CardScreenNames;
    // The lambdas below capture this by value because they outlive this function.
    const QString flag = QStringLiteral("operationFlag");
    ScreenRegistry::add(kHub, [](const QVariantMap &) { return new KIVContactsActionViewController; });
    ScreenRegistry::addAlias(kHubAlias, kHub);
    ScreenRegistry::add(kCardRoom, [flag](const QVariantMap &p) {
        auto *room = new KIVGroupExchangeCardsViewController;
        room->operationFlag = p.value(flag).toInt();
        room->remarks = p.value(QStringLiteral("remarks")).toString();
        return room;
    });
    ScreenRegistry::add(kCardForm, [flag](const QVariantMap &p) {
        auto *form = new KIVCardDetailViewController;
        form->operationFlag = p.value(flag).toInt();
        // The form always receives a record; without the property it is mapped from an empty
        // object.
        form->setContactsCardInfo(recordFromProperty<ContactsCardDetail>(p.value(QStringLiteral("contactsCardInfo"))));
        return form;
    });
    ScreenRegistry::add(kCardHolder, [](const QVariantMap &p) {
        auto *holder = new KIVContactsCardListViewController;
        const QString key = QStringLiteral("contactsEx");
        // The holder's setter runs only when the property was passed, so opening it plainly
        // differs from opening it with an empty record.
        if (p.contains(key))
            holder->setContactsEx(recordFromProperty<ContactsEx>(p.value(key)));
        return holder;
    });
    registerCardGroupScreens();
    registerPeopleScreens();
}

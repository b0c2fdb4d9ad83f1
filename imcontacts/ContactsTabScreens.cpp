/*
 * Makes the tab's three screens available by name, so they can be opened without including their
 * classes, and connects the list of waiting applications to InvitationManager. Each factory
 * ignores the properties passed to it and returns a new screen.
 */
#include "imcontacts/ImContactsScreens.h"

#include "imcontacts/AddFriendViewController.h"
#include "imcontacts/ApplyViewController.h"
#include "imcontacts/ContactsViewController.h"
#include "imcontacts/InvitationManager.h"
#include "platform/widgets/ScreenRegistry.h"
#include "shell/PendingApplyList.h"

void ImContactsScreens::registerContactsTabScreens()
{
    ScreenRegistry::add(QStringLiteral("ContactsViewController"),
                        [](const QVariantMap &) -> ViewController * { return new ContactsViewController; });
    ScreenRegistry::add(QStringLiteral("AddFriendViewController"),
                        [](const QVariantMap &) -> ViewController * { return new AddFriendViewController; });
    ScreenRegistry::add(QStringLiteral("ApplyViewController"),
                        [](const QVariantMap &) -> ViewController * { return new ApplyViewController; });
    // Every IM application handed to the list is kept for its receiver.
    PendingApplyList::shared().onAdded = [](const PendingApplyList::Entry &entry) {
        // The entry is converted first, then filed under its own receiver, whoever is logged in at
        // that moment.
        InvitationManager::sharedInstance().addInvitation(ApplyEntity::fromPending(entry), entry.receiver);
    };
}

/*
 * Fills the screen registry with factories that map a screen name to a function building that
 * screen. Most names need no parameters and go through one template, while the user profile reads
 * its parameters from the map.
 */
#include "imcontacts/ImContactsScreens.h"

#include "imcontacts/BlackListViewController.h"
#include "imcontacts/DebugViewController.h"
#include "imcontacts/EditNicknameViewController.h"
#include "imcontacts/PushNotificationViewController.h"
#include "imcontacts/SettingsViewController.h"
#include "imcontacts/UserProfileEditViewController.h"
#include "imcontacts/UserProfileViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
// T must be default-constructible and derive from ViewController. The factory ignores its
// parameters and builds a new screen on each call.
template <class T>
void addPlain(const QString &name)
{
    ScreenRegistry::add(name, [](const QVariantMap &) -> ViewController * { return new T; });
}
} // namespace

void ImContactsScreens::registerScreens()
{
    // Another user without a contact row: "username" (may be empty) and "lId".
    ScreenRegistry::add(QStringLiteral("UserProfileViewController"), [](const QVariantMap &p) -> ViewController * {
        // Absent parameters do not fail: a missing "username" becomes an empty string and a
        // missing or non-numeric "lId" becomes 0.
        auto *profile = new UserProfileViewController(p.value(QStringLiteral("username")).toString());
        profile->setLId(p.value(QStringLiteral("lId")).toInt());
        return profile;
    });
    addPlain<SettingsViewController>(QStringLiteral("SettingsViewController"));
    addPlain<PushNotificationViewController>(QStringLiteral("PushNotificationViewController"));
    addPlain<BlackListViewController>(QStringLiteral("BlackListViewController"));
    addPlain<DebugViewController>(QStringLiteral("DebugViewController"));
    addPlain<EditNicknameViewController>(QStringLiteral("EditNicknameViewController"));
    addPlain<UserProfileEditViewController>(QStringLiteral("UserProfileEditViewController"));
    // The remaining groups register themselves through their own functions, so this one call
    // covers the whole area.
    registerContactsTabScreens();
    registerGroupScreens();
}

#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class ViewController;

// What the account screens need from the shell and from the other areas. The shell
// installs these when it builds the root screen; unset entries are skipped.
struct AccountHooks
{
    // Makes a controller (the root tab controller as a rule) show its logged-in or
    // logged-out faces.
    std::function<void(ViewController *controller)> checkAndSetupSubviews;
    // The application's root tab controller.
    std::function<ViewController *()> mainController;
    // Empties the shared list of pending applications.
    std::function<void()> clearPendingApplies;
};

namespace AccountHooksRegistry {
AccountHooks &hooks();
// Refreshes the controller through the hook; nothing for null.
void checkAndSetupSubviews(ViewController *controller);
ViewController *mainController();
// Pushes the named screen of another area from the screen registry ("personFollowedList",
// "favorExhibitions", "exhibitionRelationList", "myForums", "orgDetail", "webView",
// "contactsAction", "bbsRoot", "lessonsRoot"), animated; returns it, or null when the
// controller is on no navigation stack.
ViewController *pushScreen(ViewController *from, const QString &screen, const QVariantMap &properties = {});
} // namespace AccountHooksRegistry

#pragma once

#include <QString>
#include <QUrl>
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
    // Screens of other areas that account screens push, by name ("personFollowedList",
    // "favorExhibitions", "exhibitionRelationList", "myForums", "orgDetail", "webView",
    // "contactsAction", "bbsRoot", "lessonsRoot"), with their properties. Null when the
    // area does not provide it.
    std::function<ViewController *(const QString &screen, const QVariantMap &properties)> makeScreen;
    // Opens an address outside the app (the download page of a newer version).
    std::function<void(const QUrl &url)> openUrl;
};

namespace AccountHooksRegistry {
AccountHooks &hooks();
// Refreshes the controller through the hook; nothing for null.
void checkAndSetupSubviews(ViewController *controller);
ViewController *mainController();
// Pushes the named screen of another area, animated, on the controller's navigation stack;
// returns it, or null when no area provides it.
ViewController *pushScreen(ViewController *from, const QString &screen, const QVariantMap &properties = {});
} // namespace AccountHooksRegistry

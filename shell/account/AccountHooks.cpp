/*
 * Gives the account screens one shared set of callbacks into the shell, testing a callback before
 * calling it because an empty std::function throws.
 */
#include "shell/account/AccountHooks.h"

#include <QLoggingCategory>

#include "platform/widgets/ScreenRegistry.h"

Q_LOGGING_CATEGORY(lcAccountHooks, "exh.account")

AccountHooks &AccountHooksRegistry::hooks()
{
    // Created on first use and shared by the whole process; a hook assigned through the returned
    // reference is what later callers see.
    static AccountHooks instance;
    return instance;
}

void AccountHooksRegistry::checkAndSetupSubviews(ViewController *controller)
{
    if (controller && hooks().checkAndSetupSubviews)
        hooks().checkAndSetupSubviews(controller);
}

ViewController *AccountHooksRegistry::mainController()
{
    return hooks().mainController ? hooks().mainController() : nullptr;
}

ViewController *AccountHooksRegistry::pushScreen(ViewController *from, const QString &screen, const QVariantMap &properties)
{
    ViewController *made = ScreenRegistry::push(from, screen, properties);
    if (!made)
        qCInfo(lcAccountHooks) << "no navigation stack to open" << screen;
    return made;
}

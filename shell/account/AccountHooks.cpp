#include "shell/account/AccountHooks.h"

#include <QLoggingCategory>

#include "platform/widgets/NavigationController.h"

Q_LOGGING_CATEGORY(lcAccountHooks, "exh.account")

AccountHooks &AccountHooksRegistry::hooks()
{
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
    ViewController *made = hooks().makeScreen ? hooks().makeScreen(screen, properties) : nullptr;
    if (!made) {
        qCInfo(lcAccountHooks) << "no screen" << screen;
        return nullptr;
    }
    if (NavigationController *navigation = from ? from->navigationController() : nullptr)
        navigation->pushViewController(made, true);
    return made;
}

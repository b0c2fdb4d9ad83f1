#include "shell/FeatureWiring.h"

#include "shell/AppDelegate.h"
#include "shell/PendingApplyList.h"
#include "shell/ShellScreens.h"
#include "shell/account/AccountHooks.h"

void FeatureWiring::install()
{
    AccountHooks &hooks = AccountHooksRegistry::hooks();
    hooks.checkAndSetupSubviews = [](ViewController *controller) {
        if (auto *main = dynamic_cast<MainViewController *>(controller))
            main->checkAndSetupSubviews();
        else if (auto *screen = dynamic_cast<LoginDependentScreen *>(controller))
            screen->checkAndSetupSubviews();
    };
    hooks.mainController = []() -> ViewController * {
        return AppDelegate::shared() ? AppDelegate::shared()->mainController() : nullptr;
    };
    hooks.clearPendingApplies = [] { PendingApplyList::shared().clear(); };
}

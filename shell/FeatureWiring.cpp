#include "shell/FeatureWiring.h"

#include <QDesktopServices>

#include "shell/AppDelegate.h"
#include "shell/PendingApplyList.h"
#include "shell/PlaceholderScreen.h"
#include "shell/ShellScreens.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/KIVMyRelationsViewController.h"
#include "shell/account/KIVSettingsViewController.h"
#include "shell/me/MeTargets.h"

namespace {

ViewController *controllerIn(const QVariant &value)
{
    return qobject_cast<ViewController *>(value.value<QObject *>());
}

void installAccountHooks()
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
    hooks.makeScreen = [](const QString &screen, const QVariantMap &properties) -> ViewController * {
        if (screen == QStringLiteral("contactsAction"))
            return ShellScreens::factory().contactsAction();
        return new PlaceholderScreen(screen, properties);
    };
    hooks.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void installMeTargets()
{
    auto &makers = MeTargets::makers();
    makers[MeTargets::kLogin] = [](const QVariantMap &properties) {
        return ShellScreens::factory().login(controllerIn(properties.value(QStringLiteral("previousVC"))));
    };
    makers[MeTargets::kVerifyPhone] = [](const QVariantMap &properties) {
        return ShellScreens::factory().phoneVerification(properties.value(QStringLiteral("operationFlag")).toInt());
    };
    makers[MeTargets::kRelations] = [](const QVariantMap &properties) -> ViewController * {
        auto *relations = new KIVMyRelationsViewController;
        relations->setOperationFlag(properties.value(QStringLiteral("operationFlag")).toInt());
        return relations;
    };
    makers[MeTargets::kSettings] = [](const QVariantMap &) -> ViewController * { return new KIVSettingsViewController; };
}

} // namespace

void FeatureWiring::install()
{
    installAccountHooks();
    installMeTargets();
}

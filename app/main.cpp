#include "app/FeatureScreens.h"
#include "app/ImBackend.h"
#include "app/StartProbe.h"
#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "shell/AppDelegate.h"
#include "services/web/WebEngineSetup.h"
#include "shell/DesktopServices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    WebEngineSetup::beforeApplication();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("exhibition"));
    QApplication::setApplicationName(QStringLiteral("exhibition"));
    QApplication::setApplicationDisplayName(QStringLiteral("展会"));
    SecureStore::install(std::make_unique<KeychainSecureStore>(QStringLiteral("exhibition"), SessionKeys::secureKeys()));
    Alerts::install(std::make_shared<WidgetAlertPresenter>());
    ActionSheets::install(std::make_shared<WidgetActionSheetPresenter>());
    LocalNotifications::install(std::make_shared<TrayNotificationPresenter>());

    StartProbe::installIfAsked();
    ImBackend::install();
    FeatureScreens::registerAll();
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    return app.exec();
}

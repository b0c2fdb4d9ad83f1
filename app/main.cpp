#include "app/FeatureScreens.h"
#include "app/FontWarmUp.h"
#include "app/ImBackend.h"
#include "app/StartProbe.h"
#include "app/TerminationSignals.h"
#include "core/net/SessionKeys.h"
#include "im/local/LocalImClient.h"
#include "platform/PrivateFiles.h"
#include "platform/SecureStore.h"
#include "platform/StartTrace.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "shell/AppDelegate.h"
#include "services/web/WebEngineSetup.h"
#include "shell/DesktopServices.h"

#include <QApplication>

#ifdef __SANITIZE_ADDRESS__
// Chromium inside Qt WebEngine frees some objects through a base of another size, which the
// address sanitizer reports as a new/delete mismatch whenever a web page closes: that check
// alone is off for the app (as in the web tests' mains). Read before main; ASAN_OPTIONS from
// the environment come after it.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char **argv)
{
    PrivateFiles::restrictNewFiles();
    StartTrace::markOnce("main");
    WebEngineSetup::beforeApplication();
    QApplication app(argc, argv);
    StartTrace::markOnce("application-object");
    const FontWarmUp fonts;
    QApplication::setOrganizationName(QStringLiteral("exhibition"));
    QApplication::setApplicationName(QStringLiteral("exhibition"));
    QApplication::setApplicationDisplayName(QStringLiteral("展会"));
    PrivateFiles::restrictAppFolders();
    SecureStore::install(std::make_unique<KeychainSecureStore>(QStringLiteral("exhibition"),
                                                               SessionKeys::secureKeys() << LocalImClient::tokenKey()));
    StartTrace::markOnce("secure-store-read");
    Alerts::install(std::make_shared<WidgetAlertPresenter>());
    ActionSheets::install(std::make_shared<WidgetActionSheetPresenter>());
    LocalNotifications::install(std::make_shared<TrayNotificationPresenter>());

    TerminationSignals::install();
    StartProbe::installIfAsked();
    ImBackend::install();
    FeatureScreens::registerAll();
    StartTrace::markOnce("screens-registered");
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    StartTrace::markOnce("launch-done");
    return app.exec();
}

#include "app/BackendProbeWindow.h"
#include "core/net/SessionKeys.h"
#include "platform/SecureStore.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("exhibition"));
    QApplication::setApplicationName(QStringLiteral("exhibition"));
    SecureStore::install(std::make_unique<KeychainSecureStore>(QStringLiteral("exhibition"), SessionKeys::secureKeys()));

    BackendProbeWindow window;
    window.show();
    return app.exec();
}

/*
 * Keeps the background flag in step with the application's events and starts the automatic login
 * at launch.
 */
#include "im/local/StoredImClient.h"

#include "im/ImChatListener.h"

void StoredImClient::applicationEvent(ImAppEvent event, const QVariantMap &launchOptions)
{
    Q_UNUSED(launchOptions);
    switch (event) {
    case ImAppEvent::DidEnterBackground:
        m_background = true;
        break;
    case ImAppEvent::WillEnterForeground:
    case ImAppEvent::DidBecomeActive:
        m_background = false;
        break;
    case ImAppEvent::DidFinishLaunching:
        startAutoLogin();
        break;
    default:
        break;
    }
}

// The token is dropped; listeners are still told of a binding without error, in a later turn of
// the event loop.
void StoredImClient::registerDeviceToken(const QByteArray &token)
{
    Q_UNUSED(token);
    later([this] { notifyChat([](ImChatListener *l) { l->didBindDeviceWithError({}); }); });
}

void StoredImClient::failToRegisterRemoteNotification(const QString &error)
{
    Q_UNUSED(error);
}

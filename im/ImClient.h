#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "im/ImTypes.h"

class ImChatManager;
class ImCallManager;

// The application events the client is told about.
enum class ImAppEvent {
    DidEnterBackground,
    WillEnterForeground,
    DidFinishLaunching,
    DidBecomeActive,
    WillResignActive,
    DidReceiveMemoryWarning,
    WillTerminate,
    ProtectedDataWillBecomeUnavailable,
    ProtectedDataDidBecomeAvailable,
};

// The instant-messaging client: one chat manager and one call manager.
class ImClient
{
public:
    virtual ~ImClient();

    // The application's one client, made on first use by the installed factory
    // (the embedded service by default).
    static ImClient &shared();
    // Replaces the shared client (tests, or a client over a real server).
    static void setShared(std::unique_ptr<ImClient> client);
    using Factory = std::function<std::unique_ptr<ImClient>()>;
    static void setDefaultFactory(Factory factory);

    virtual ImError registerSdk(const QString &appKey, const QString &apnsCertName, const QVariantMap &options) = 0;
    virtual QString appKey() const = 0;
    virtual QString sdkVersion() const = 0;
    virtual ImChatManager &chatManager() = 0;
    virtual ImCallManager &callManager() = 0;

    virtual void applicationEvent(ImAppEvent event, const QVariantMap &launchOptions = {}) = 0;
    virtual bool isInBackground() const = 0;
    virtual void registerDeviceToken(const QByteArray &token) = 0;
    virtual void failToRegisterRemoteNotification(const QString &error) = 0;
};

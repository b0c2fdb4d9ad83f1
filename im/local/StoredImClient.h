#pragma once

#include "im/ImClient.h"
#include "im/local/StoredChatManager.h"

// What every client keeping its chats in the device store answers alike, whatever carries its
// messages: the application's events (background, launch with automatic login) and the push
// token, which no deployment binds (push needs an app server).
class StoredImClient : public ImClient, public StoredChatManager
{
public:
    void applicationEvent(ImAppEvent event, const QVariantMap &launchOptions = {}) override;
    bool isInBackground() const override { return m_background; }
    void registerDeviceToken(const QByteArray &token) override;
    void failToRegisterRemoteNotification(const QString &error) override;

protected:
    // Logs the last user in again when the app starts, if automatic login is on.
    virtual void startAutoLogin() = 0;

    bool m_background = false;
};

#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "baas/BaasAcl.h"
#include "baas/BaasError.h"
#include "baas/BaasObject.h"
#include "baas/UserProfileEntity.h"

class IBaasClient;

// The one store of users' chat profiles (nickname and avatar) kept as "chatuser" objects
// on the back-end-as-a-service: writes the signed-in user's own profile, loads others' on
// request and keeps what it loaded in memory and pinned in the local datastore.
//
// Completions run on the main thread, where the memory cache is written; the look-ups may
// also be made from other threads.
class UserProfileManager
{
public:
    using Completion = std::function<void(bool success, const BaasError &error)>;
    using ClientAccessor = std::function<IBaasClient &()>;
    using UsernameProvider = std::function<QString()>;

    // On the shared client; the signed-in IM user name is read from "loginUserId" until the
    // application gives another source.
    static UserProfileManager &sharedInstance();
    UserProfileManager(ClientAccessor client, UsernameProvider loginUsername);
    ~UserProfileManager();

    void setLoginUsernameProvider(UsernameProvider loginUsername);

    void initProfileStore();
    void clearProfileStore();

    void uploadUserHeadImageProfileInBackground(const QImage &image, Completion completion);
    // Only "nickname" may be changed here, as text; the avatar goes through the upload.
    void updateUserProfileInBackground(const QVariantMap &values, Completion completion);
    void loadUserProfileInBackground(const QStringList &usernames, bool saveToLoacal, Completion completion);
    // The user names of the IM client's friend entries.
    void loadUserProfileInBackgroundWithBuddy(const QStringList &buddyUsernames, bool saveToLoacal,
                                              Completion completion);

    std::optional<UserProfileEntity> getUserProfileByUsername(const QString &username) const;
    std::optional<UserProfileEntity> getCurUserProfile() const;
    QString getNickNameWithUsername(const QString &username) const;

    QString objectId() const;
    QString curUsername() const;
    BaasAcl defaultACL() const;

    // The avatar as stored: filled into 120 by 120, cut around the centre, JPEG quality 0.5.
    static QByteArray avatarJpegData(const QImage &image);

    // Inner steps, open for tests.
    void initData();
    void queryProfileObjectWithCompletion(
        std::function<void(const std::optional<BaasObject> &object, const BaasError &error)> completion);
    void saveProfileObjectInDisk(const BaasObject &object);
    void saveProfileObjectInMemory(const BaasObject &object);

private:
    // Addresses the own object by its known id, or finds or makes it, applies the edit,
    // saves it and keeps the result.
    void saveOwnProfile(std::function<void(BaasObject &)> edit, Completion completion);
    void runNextOwnSave();
    // Hands a failure to the completion on the main thread after the call has returned.
    void failLater(Completion completion, const BaasError &error);
    QString loginUsername() const;

    ClientAccessor m_client;
    UsernameProvider m_loginUsername;
    mutable QMutex m_mutex;
    QHash<QString, UserProfileEntity> m_users;
    QString m_curusername;
    QString m_objectId;
    QString m_objectIdOwner; // whose object m_objectId is
    BaasAcl m_defaultACL;
    std::deque<std::function<void(std::function<void()> finished)>> m_ownSaves;
    bool m_ownSaveRunning = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

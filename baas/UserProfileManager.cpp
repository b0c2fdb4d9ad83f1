/*
 * Keeps chat profiles in a map by user name, fed from pinned copies at sign-in, from service
 * queries and from the user's own saves. Own-profile writes pass through a queue and find their
 * object by a remembered id or by a query. A mutex guards the map, the ids and the bound user
 * name, and is released before client calls. The login name comes from a provider, while
 * m_curusername is the name bound by initProfileStore() until clearProfileStore().
 */
#include "baas/UserProfileManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>

#include "baas/Baas.h"
#include "baas/BaasQuery.h"
#include "baas/ChatUserKeys.h"
#include "baas/IBaasClient.h"
#include "platform/UserDefaults.h"

namespace {

// The side is in pixels, and the quality is on Qt's scale of 0 to 100.
constexpr int kAvatarSide = 120;
constexpr int kAvatarJpegQuality = 50;

// A client completion that does nothing once the store is gone.
template <typename F>
auto guarded(const std::shared_ptr<int> &alive, F call)
{
    // Only a weak reference is captured, so a pending call does not keep the token alive. Once the
    // token is gone the call is dropped, and the caller's completion inside it does not run
    // either.
    return [alive = std::weak_ptr<int>(alive), call](auto &&...args) {
        if (alive.lock())
            call(args...);
    };
}

// Anyone may create a "chatuser" object naming any user; only one that the named user
// may write is that user's own profile.
bool isOwnedByNamedUser(const BaasObject &object)
{
    const QString username = object.text(ChatUserKeys::username());
    return !username.isEmpty() && object.acl() && object.acl()->canWrite(username);
}

} // namespace

UserProfileManager &UserProfileManager::sharedInstance()
{
    // The client is passed as a function and looked up at each use, so a client installed later
    // through setBaasClient() is picked up. The explicit reference return type is needed because a
    // lambda would otherwise return by value, which an abstract class does not allow.
    static UserProfileManager instance([]() -> IBaasClient & { return baasClient(); }, [] {
        return UserDefaults::standard().stringForKey(QStringLiteral("loginUserId"));
    });
    return instance;
}

UserProfileManager::UserProfileManager(ClientAccessor client, UsernameProvider loginUsername)
    : m_client(std::move(client))
    , m_loginUsername(std::move(loginUsername))
    , m_defaultACL(BaasAcl::publicReadOnly())
{
}

UserProfileManager::~UserProfileManager() = default;

void UserProfileManager::setLoginUsernameProvider(UsernameProvider loginUsername)
{
    QMutexLocker lock(&m_mutex);
    m_loginUsername = std::move(loginUsername);
}

// The provider is copied under the lock but called after it is released, so a provider that calls
// back into this object does not meet a held mutex.
QString UserProfileManager::loginUsername() const
{
    UsernameProvider provider;
    {
        QMutexLocker lock(&m_mutex);
        provider = m_loginUsername;
    }
    return provider ? provider() : QString();
}

// Binds the store to the signed-in user. The name must be in m_curusername before initData() runs,
// because that name is also the pin name it reads from.
void UserProfileManager::initProfileStore()
{
    const QString me = loginUsername();
    const QString key = ChatUserKeys::objectIdDefaultsKey(me);
    {
        QMutexLocker lock(&m_mutex);
        if (!me.isEmpty() && UserDefaults::standard().contains(key)) {
            m_objectId = UserDefaults::standard().stringForKey(key);
            m_objectIdOwner = me;
        }
        m_curusername = me;
    }
    initData();
}

void UserProfileManager::clearProfileStore()
{
    QMutexLocker lock(&m_mutex);
    m_objectId.clear();
    m_objectIdOwner.clear();
    // The defaults key is built from m_curusername, so it has to be removed before that name is
    // cleared. Clearing the name also makes a pinned query still under way discard its result in
    // initData().
    if (!m_curusername.isEmpty())
        UserDefaults::standard().removeObjectForKey(ChatUserKeys::objectIdDefaultsKey(m_curusername));
    m_curusername.clear();
    m_users.clear();
}

void UserProfileManager::initData()
{
    QString pinName;
    {
        QMutexLocker lock(&m_mutex);
        m_users.clear();
        pinName = m_curusername;
    }
    // With nobody bound the map stays empty and no query is sent.
    if (pinName.isEmpty())
        return;
    const BaasQuery query = BaasQuery(ChatUserKeys::className()).fromPin(pinName);
    m_client().findInBackground(query, guarded(m_alive, [this, pinName](const QList<BaasObject> &objects,
                                                                        const BaasError &) {
        // The answer comes later, when another user may be bound. If the query was for "u1" and
        // "u2" is bound now, the objects are ignored instead of mixing into the map of "u2".
        if (curUsername() != pinName)
            return; // unbound or rebound meanwhile
        for (const BaasObject &object : objects)
            saveProfileObjectInMemory(object);
    }));
}

// Finds the signed-in user's own object, or hands over an unsaved one without an id when there is
// none. The completion is called without a check for empty, so it must be set.
void UserProfileManager::queryProfileObjectWithCompletion(
    std::function<void(const std::optional<BaasObject> &, const BaasError &)> completion)
{
    const QString me = loginUsername();
    if (me.isEmpty()) {
        // The adapter drops the success flag, since a missing object already tells the caller that
        // the lookup failed.
        failLater([completion](bool, const BaasError &error) { completion(std::nullopt, error); },
                  BaasError::make(BaasError::OperationForbidden, QStringLiteral("no signed-in user")));
        return;
    }
    const BaasQuery query = BaasQuery(ChatUserKeys::className()).whereEqualTo(ChatUserKeys::username(), me);
    m_client().findInBackground(query, guarded(m_alive, [this, me, completion](const QList<BaasObject> &objects,
                                                                               const BaasError &error) {
        if (error.isError()) {
            completion(std::nullopt, error);
            return;
        }
        for (const BaasObject &object : objects) {
            if (!object.acl() || !object.acl()->canWrite(me))
                continue; // someone else's object under this user's name
            {
                QMutexLocker lock(&m_mutex);
                m_defaultACL = *object.acl();
                m_objectId = object.objectId();
                m_objectIdOwner = me;
            }
            // Storing the id under a key for this user lets initProfileStore() restore it in a
            // later run without a query.
            UserDefaults::standard().setValue(ChatUserKeys::objectIdDefaultsKey(me), object.objectId());
            UserDefaults::standard().synchronize();
            completion(object, {});
            return;
        }
        // None yet: a new object, which gets the service's default access list when saved.
        BaasObject fresh(ChatUserKeys::className());
        fresh.setValue(ChatUserKeys::username(), me);
        completion(fresh, {});
    }));
}

// Queues one change to the user's own object. The edit runs only when the job's turn comes and its
// object is known, so the login name and the id are read then, not at the time of this call.
void UserProfileManager::saveOwnProfile(std::function<void(BaasObject &)> edit, Completion completion)
{
    m_ownSaves.push_back([this, edit, completion](std::function<void()> finished) {
        // Success and failure both end here, and finished() must be called once per job: without
        // it the queue would stay blocked. The caller's completion runs first, so a save it
        // requests is queued behind those already waiting.
        auto done = [completion, finished](bool success, const BaasError &error) {
            if (completion)
                completion(success, error);
            finished();
        };
        auto save = [this, edit, done](BaasObject object) {
            edit(object);
            m_client().saveInBackground(object, guarded(m_alive, [this, done](const BaasObject &saved,
                                                                              const BaasError &error) {
                // The saved object, not the edited one, goes into the map and the pin, because it
                // carries the id and the uploaded avatar's address. The id is not remembered here;
                // after a first save the next write learns it through the query.
                if (!error.isError())
                    saveProfileObjectInDisk(saved);
                done(!error.isError(), error);
            }));
        };

        const QString me = loginUsername();
        QString knownId;
        {
            QMutexLocker lock(&m_mutex);
            // An id learned for an earlier user of this run is not this user's object.
            if (!me.isEmpty() && m_objectIdOwner == me)
                knownId = m_objectId;
        }
        if (!knownId.isEmpty()) {
            // The object has only an id, so the save touches just the keys the edit sets and no
            // lookup is needed.
            save(BaasObject::withoutData(ChatUserKeys::className(), knownId));
            return;
        }
        queryProfileObjectWithCompletion([save, done](const std::optional<BaasObject> &object,
                                                      const BaasError &error) {
            if (object)
                save(*object);
            else
                done(false, error);
        });
    });
    // While a job runs, a new one only waits; runNextOwnSave() reaches it when the earlier ones
    // finish.
    if (!m_ownSaveRunning)
        runNextOwnSave();
}

// One own-profile write at a time: two writes racing before the object exists would
// each create one.
void UserProfileManager::runNextOwnSave()
{
    if (m_ownSaves.empty()) {
        m_ownSaveRunning = false;
        return;
    }
    m_ownSaveRunning = true;
    // The job is taken out of the queue before it starts, so a nested call through finished() sees
    // the next job and not this one again.
    auto job = std::move(m_ownSaves.front());
    m_ownSaves.pop_front();
    job([this] { runNextOwnSave(); });
}

// Reports an error from the event loop rather than from within the call, matching the timing of
// the client's own completions. An empty completion is allowed.
void UserProfileManager::failLater(Completion completion, const BaasError &error)
{
    QTimer::singleShot(0, QCoreApplication::instance(), guarded(m_alive, [completion, error] {
        if (completion)
            completion(false, error);
    }));
}

void UserProfileManager::uploadUserHeadImageProfileInBackground(const QImage &image, Completion completion)
{
    const QByteArray jpeg = avatarJpegData(image);
    // An empty result covers both a null image and a failed JPEG encoding, and no save is queued
    // for either.
    if (jpeg.isEmpty()) {
        failLater(std::move(completion), BaasError::make(BaasError::IncorrectType, QStringLiteral("no picture")));
        return;
    }
    saveOwnProfile([jpeg](BaasObject &object) {
        object.setFile(ChatUserKeys::avatar(), BaasFile(ChatUserKeys::avatarFileName(), jpeg));
    }, std::move(completion));
}

// Accepts only the nickname, and only as a QString. All entries are checked before anything is
// queued, so a nickname together with an avatar key is refused whole and the nickname is not saved
// either.
void UserProfileManager::updateUserProfileInBackground(const QVariantMap &values, Completion completion)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() != ChatUserKeys::nickname() || it.value().metaType().id() != QMetaType::QString) {
            failLater(std::move(completion),
                      BaasError::make(BaasError::InvalidKeyName,
                                      QStringLiteral("\"%1\" cannot be changed here").arg(it.key())));
            return;
        }
    }
    saveOwnProfile([values](BaasObject &object) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            object.setValue(it.key(), it.value());
    }, std::move(completion));
}

// Loads the profiles of the named users into the map and, if asked, into the pinned copies. Names
// without a usable object are not reported: the completion still gets success, and the map simply
// has no new entry for them.
void UserProfileManager::loadUserProfileInBackground(const QStringList &usernames, bool saveToLoacal,
                                                     Completion completion)
{
    const BaasQuery query =
        BaasQuery(ChatUserKeys::className()).whereContainedIn(ChatUserKeys::username(), usernames);
    m_client().findInBackground(query, guarded(m_alive, [this, saveToLoacal, completion](
                                                            const QList<BaasObject> &objects, const BaasError &error) {
        if (error.isError()) {
            if (completion)
                completion(false, error);
            return;
        }
        // The oldest object of a user is the one the user's own writes go to.
        QSet<QString> seen;
        for (const BaasObject &object : objects) {
            const QString username = object.text(ChatUserKeys::username());
            // Ownership is tested before the name is marked as seen. If a foreign object naming
            // "u1" comes first, it is skipped without using up the name, and the object "u1" may
            // write is still taken.
            if (!isOwnedByNamedUser(object) || seen.contains(username))
                continue;
            seen.insert(username);
            if (saveToLoacal)
                saveProfileObjectInDisk(object);
            else
                saveProfileObjectInMemory(object);
        }
        if (completion)
            completion(true, {});
    }));
}

// Loads only what the map lacks; cached profiles are not refreshed. With "u1" cached, the list
// "u1", "", "u2", "u2" leads to a query for "u2" alone.
void UserProfileManager::loadUserProfileInBackgroundWithBuddy(const QStringList &buddyUsernames,
                                                              bool saveToLoacal, Completion completion)
{
    QStringList missing;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &username : buddyUsernames) {
            if (!username.isEmpty() && !m_users.contains(username) && !missing.contains(username))
                missing.append(username);
        }
    }
    if (!missing.isEmpty()) {
        loadUserProfileInBackground(missing, saveToLoacal, std::move(completion));
        return;
    }
    // With nothing to load the completion runs inside this call, unlike the query path, so callers
    // must cope with both timings.
    if (completion)
        completion(true, {});
}

void UserProfileManager::saveProfileObjectInDisk(const BaasObject &object)
{
    // The pin name is the login name, the same one initData() reads back after the next sign-in.
    // Without a signed-in user only the map is updated.
    const QString pinName = loginUsername();
    if (!pinName.isEmpty())
        m_client().pinInBackground({object}, pinName, {});
    saveProfileObjectInMemory(object);
}

void UserProfileManager::saveProfileObjectInMemory(const BaasObject &object)
{
    const UserProfileEntity entity = UserProfileEntity::initWithProfileObject(object);
    // The map is keyed by user name, so an object without one cannot be filed. Otherwise a later
    // object replaces the earlier entry.
    if (entity.username.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_users.insert(entity.username, entity);
}

std::optional<UserProfileEntity> UserProfileManager::getUserProfileByUsername(const QString &username) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.constFind(username);
    if (it == m_users.cend())
        return std::nullopt;
    // Returns a copy, which stays valid after the lock is released and the map changes.
    return *it;
}

std::optional<UserProfileEntity> UserProfileManager::getCurUserProfile() const
{
    return getUserProfileByUsername(loginUsername());
}

QString UserProfileManager::getNickNameWithUsername(const QString &username) const
{
    const std::optional<UserProfileEntity> profile = getUserProfileByUsername(username);
    // Falls back to the user name when the profile is unknown or has an empty nickname.
    return profile && !profile->nickname.isEmpty() ? profile->nickname : username;
}

QString UserProfileManager::objectId() const
{
    QMutexLocker lock(&m_mutex);
    return m_objectId;
}

QString UserProfileManager::curUsername() const
{
    QMutexLocker lock(&m_mutex);
    return m_curusername;
}

BaasAcl UserProfileManager::defaultACL() const
{
    QMutexLocker lock(&m_mutex);
    return m_defaultACL;
}

// Makes a square JPEG by scaling the image to cover the square and cutting the overhang evenly
// from both sides. A 300x200 picture becomes 180x120, and the cut starts at x = (180 - 120) / 2 =
// 30, y = 0.
QByteArray UserProfileManager::avatarJpegData(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage filled = image.scaled(kAvatarSide, kAvatarSide, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation);
    const QImage square = filled.copy((filled.width() - kAvatarSide) / 2, (filled.height() - kAvatarSide) / 2,
                                      kAvatarSide, kAvatarSide);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!square.save(&buffer, "JPG", kAvatarJpegQuality))
        return {};
    return jpeg;
}

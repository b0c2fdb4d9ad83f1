/*
 * Checks how the profile manager keeps chat users' nicknames and pictures in step across the
 * store, its own memory, the pins on disk and the recorded object id. The fixture gives the
 * manager two callbacks, one for the client and one for the signed-in user, so a test can change
 * either beneath it. Requests go through the manager, and results are read from its getters, from
 * direct queries, from pins and from the user defaults. Signing in must come before a write, since
 * it decides whose profile is written.
 */
#include <QImage>
#include <QPainter>

#include "baas/ChatUserKeys.h"
#include "baas/UserProfileManager.h"
#include "platform/UserDefaults.h"
#include "tests/baas/BaasTestSupport.h"

namespace {

// Three vertical bands: red, green, blue. Filling 120 by 120 and cutting around the
// centre keeps only green.
QImage bandedPicture()
{
    // At 360 by 120 the height already fits, so nothing is scaled. The spare width of 240 is cut
    // by 120 on each side, leaving columns 120 to 239.
    QImage image(360, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 120, 120, Qt::red);
    painter.fillRect(120, 0, 120, 120, Qt::green);
    painter.fillRect(240, 0, 120, 120, Qt::blue);
    return image;
}

} // namespace

class UserProfileManagerTest : public BaasStoreTest
{
protected:
    void SetUp() override
    {
        BaasStoreTest::SetUp();
        // The defaults are shared by the whole process, so an object id recorded by an earlier
        // test would otherwise be picked up here for user 101.
        UserDefaults::standard().clear();
        m_manager = makeManager();
        signIn(QStringLiteral("101"));
    }

    std::unique_ptr<UserProfileManager> makeManager()
    {
        // The client is looked up at each call instead of being stored, so the callback follows
        // m_client if it is replaced.
        return std::make_unique<UserProfileManager>([this]() -> IBaasClient & { return *m_client; },
                                                    [this] { return m_me; });
    }

    // What the application does at login: the IM user name becomes the store's user.
    void signIn(const QString &user)
    {
        // The manager reads m_me and the store checks its own current user. The two must change
        // together; the last test sets them apart on purpose.
        m_me = user;
        m_client->setCurrentUser(user);
    }

    std::pair<bool, BaasError> upload(const QImage &image)
    {
        return await<bool>([&](auto done) { m_manager->uploadUserHeadImageProfileInBackground(image, done); });
    }

    std::pair<bool, BaasError> update(const QVariantMap &values)
    {
        return await<bool>([&](auto done) { m_manager->updateUserProfileInBackground(values, done); });
    }

    std::pair<bool, BaasError> load(const QStringList &names, bool toDisk)
    {
        return await<bool>([&](auto done) { m_manager->loadUserProfileInBackground(names, toDisk, done); });
    }

    // Goes around the manager and matches on the user name value alone, so it also returns objects
    // that another user created under that name.
    QList<BaasObject> storedProfiles(const QString &username)
    {
        return findObjects(*m_client, BaasQuery(ChatUserKeys::className())
                                          .whereEqualTo(ChatUserKeys::username(), username))
            .first;
    }

    QString m_me;
    // Declared last, so the manager is destroyed before m_me and the base class's client, which
    // its callbacks use.
    std::unique_ptr<UserProfileManager> m_manager;
};

TEST_F(UserProfileManagerTest, FirstUploadCreatesTheObjectAndALaterUpdateLearnsItsId)
{
    auto [uploaded, uploadError] = upload(bandedPicture());
    ASSERT_TRUE(uploaded) << uploadError.message.toStdString();

    QList<BaasObject> objects = storedProfiles(QStringLiteral("101"));
    ASSERT_EQ(objects.size(), 1);
    const BaasFile avatar = objects[0].file(ChatUserKeys::avatar());
    EXPECT_EQ(avatar.name(), QStringLiteral("image.png"));
    const QByteArray data = await<QByteArray>([&](auto done) { m_client->fetchFileDataInBackground(avatar, done); }).first;
    EXPECT_TRUE(data.startsWith("\xff\xd8")); // JPEG despite the name
    const QImage stored = QImage::fromData(data);
    EXPECT_EQ(stored.size(), QSize(120, 120));
    // Points near the left, right and bottom edges show that the cut is centred, since a shifted
    // one would bring in red or blue. JPEG does not keep colours exactly, hence limits instead of
    // equality.
    for (const QPoint &point : {QPoint(2, 2), QPoint(117, 60), QPoint(60, 117)}) {
        const QColor color = stored.pixelColor(point);
        EXPECT_GT(color.green(), 200);
        EXPECT_LT(color.red() + color.blue(), 80);
    }
    // The upload that creates the object does not give the manager its id, yet the profile in
    // memory already has the new picture.
    EXPECT_EQ(m_manager->objectId(), QString());
    ASSERT_TRUE(m_manager->getCurUserProfile().has_value());
    EXPECT_EQ(m_manager->getCurUserProfile()->imageUrl, avatar.url());

    auto [updated, updateError] = update({{ChatUserKeys::nickname(), QStringLiteral("展商小王")}});
    ASSERT_TRUE(updated) << updateError.message.toStdString();
    objects = storedProfiles(QStringLiteral("101"));
    // Still one object: the update found the existing one although the manager held no id for it,
    // and left its avatar alone.
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].text(ChatUserKeys::nickname()), QStringLiteral("展商小王"));
    EXPECT_EQ(objects[0].file(ChatUserKeys::avatar()), avatar);
    EXPECT_EQ(m_manager->objectId(), objects[0].objectId());
    // The id is recorded under "chatuser" followed by the user name, so 101 gives "chatuser101".
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("chatuser101")), objects[0].objectId());
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("101")), QStringLiteral("展商小王"));
}

TEST_F(UserProfileManagerTest, WritesMadeBackToBackGoToOneObject)
{
    std::optional<bool> first, second;
    m_manager->uploadUserHeadImageProfileInBackground(bandedPicture(), [&](bool ok, const BaasError &) { first = ok; });
    // Issued before the upload has completed, when there may be no object to find yet. If the two
    // writes did not wait for each other, each could create its own.
    m_manager->updateUserProfileInBackground({{ChatUserKeys::nickname(), QStringLiteral("A")}},
                                             [&](bool ok, const BaasError &) { second = ok; });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_TRUE(*first && *second);
    const QList<BaasObject> objects = storedProfiles(QStringLiteral("101"));
    ASSERT_EQ(objects.size(), 1);
    EXPECT_TRUE(objects[0].hasFile(ChatUserKeys::avatar()));
    EXPECT_EQ(objects[0].text(ChatUserKeys::nickname()), QStringLiteral("A"));
}

TEST_F(UserProfileManagerTest, AnotherUserNeverWritesOrPassesAsTheOwner)
{
    // 102 plants an object claiming to be 101 before 101 has one.
    signIn(QStringLiteral("102"));
    // The store accepts this because the user name is an ordinary value; what sets the object
    // apart is its creator, 102.
    BaasObject forged(ChatUserKeys::className());
    forged.setValue(ChatUserKeys::username(), QStringLiteral("101"));
    forged.setValue(ChatUserKeys::nickname(), QStringLiteral("fake"));
    saveAs(QStringLiteral("102"), forged);

    signIn(QStringLiteral("101"));
    // The first update creates the object and the second learns its id, so two are needed before
    // objectId() can be read.
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("real")}}).first);
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("real 2")}}).first);
    const QString ownId = m_manager->objectId();

    // 102 signs in in the same run: the id learned for 101 is not used for 102.
    signIn(QStringLiteral("102"));
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("B")}}).first);
    const QList<BaasObject> own102 = storedProfiles(QStringLiteral("102"));
    ASSERT_EQ(own102.size(), 1);
    EXPECT_NE(own102[0].objectId(), ownId);
    EXPECT_EQ(own102[0].text(ChatUserKeys::nickname()), QStringLiteral("B"));

    // Even addressed by id, the store refuses 102's write to 101's object.
    BaasObject attack = BaasObject::withoutData(ChatUserKeys::className(), ownId);
    attack.setValue(ChatUserKeys::nickname(), QStringLiteral("hacked"));
    EXPECT_EQ(saveObject(*m_client, attack).second.code, BaasError::OperationForbidden);

    // A new manager has nothing in memory, so the nicknames below must come from the store. The
    // swap keeps the old manager alive until the test ends.
    auto manager = makeManager();
    m_manager.swap(manager);
    // Two objects now claim the name 101, "fake" from 102 and "real 2" from 101. The one whose
    // creator matches the name must win, even with 102 signed in.
    ASSERT_TRUE(load({QStringLiteral("101"), QStringLiteral("102")}, false).first);
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("101")), QStringLiteral("real 2"));
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("102")), QStringLiteral("B"));
}

TEST_F(UserProfileManagerTest, OnlyNicknameTextIsUpdatedHere)
{
    // A key other than the nickname is refused, and so is a nickname that is not text. All three
    // give the same code.
    const QList<QVariantMap> refused{
        {{ChatUserKeys::username(), QStringLiteral("999")}},
        {{ChatUserKeys::avatar(), QStringLiteral("file:///etc/passwd")}},
        {{ChatUserKeys::nickname(), 5}},
    };
    for (const QVariantMap &values : refused) {
        auto [ok, error] = update(values);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.code, BaasError::InvalidKeyName);
    }
    // The values are checked before anything is written, so no empty profile is created on the
    // way.
    EXPECT_TRUE(storedProfiles(QStringLiteral("101")).isEmpty());

    // With nobody signed in there is no owner for the picture, and the upload must fail through
    // its completion.
    signIn(QString());
    auto [ok, error] = upload(bandedPicture());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.isError());
    EXPECT_FALSE(upload(QImage()).first);
}

TEST_F(UserProfileManagerTest, LoadedProfilesStayInMemoryOrArePinnedForTheNextBinding)
{
    // Each user saves their own profile, because a profile counts only when its creator matches
    // its name. 203 gets no nickname, for the fallback check below.
    for (const QString &user : {QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203")}) {
        signIn(user);
        BaasObject profile(ChatUserKeys::className());
        profile.setValue(ChatUserKeys::username(), user);
        if (user != QStringLiteral("203"))
            profile.setValue(ChatUserKeys::nickname(), QStringLiteral("nick ") + user);
        saveAs(user, profile);
    }
    signIn(QStringLiteral("101"));
    // Pins are kept under the name of the signed-in user, not of the users whose profiles they
    // hold.
    const BaasQuery pinned = BaasQuery(ChatUserKeys::className()).fromPin(QStringLiteral("101"));

    // A name without a profile does not fail the load. 999 simply stays uncached, and its nickname
    // falls back to the user name.
    ASSERT_TRUE(load({QStringLiteral("201"), QStringLiteral("999")}, false).first);
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("201")), QStringLiteral("nick 201"));
    EXPECT_FALSE(m_manager->getUserProfileByUsername(QStringLiteral("999")).has_value());
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("999")), QStringLiteral("999"));
    EXPECT_TRUE(findObjects(*m_client, pinned).first.isEmpty());

    ASSERT_TRUE(load({QStringLiteral("202"), QStringLiteral("203")}, true).first);
    EXPECT_EQ(findObjects(*m_client, pinned).first.size(), 2);
    // This profile exists but has no nickname, and the fallback is the same as for a missing
    // profile.
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("203")), QStringLiteral("203"));

    // Binding a fresh store reads back only the pinned profiles.
    m_manager = makeManager();
    // The user name is set at once, but the pins are read in the background, so the test has to
    // wait for 202 to appear.
    m_manager->initProfileStore();
    EXPECT_EQ(m_manager->curUsername(), QStringLiteral("101"));
    ASSERT_TRUE(waitUntil([&] { return m_manager->getUserProfileByUsername(QStringLiteral("202")).has_value(); }));
    EXPECT_TRUE(m_manager->getUserProfileByUsername(QStringLiteral("203")).has_value());
    // 201 was loaded into memory only and went away with the earlier manager.
    EXPECT_FALSE(m_manager->getUserProfileByUsername(QStringLiteral("201")).has_value());

    m_manager->clearProfileStore();
    EXPECT_FALSE(m_manager->getUserProfileByUsername(QStringLiteral("202")).has_value());
    EXPECT_EQ(m_manager->curUsername(), QString());
}

TEST_F(UserProfileManagerTest, BindingTakesTheRecordedIdAndUnbindingForgetsIt)
{
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("x")}}).first);
    // The second update is what learns and records the id; after the first one objectId() may
    // still be empty.
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("y")}}).first);
    const QString id = m_manager->objectId();
    ASSERT_FALSE(id.isEmpty());

    m_manager = makeManager();
    // The new manager has sent no request, so the id can come only from the user defaults, and it
    // is there as soon as the call returns.
    m_manager->initProfileStore();
    EXPECT_EQ(m_manager->objectId(), id);
    m_manager->clearProfileStore();
    EXPECT_EQ(m_manager->objectId(), QString());
    // Clearing removes the recorded id as well, or the next binding would bring it back.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("chatuser101")));
}

TEST_F(UserProfileManagerTest, FriendsAlreadyCachedCompleteAtOnceWithoutAQuery)
{
    signIn(QStringLiteral("201"));
    saveAs(QStringLiteral("201"), [] {
        BaasObject profile(ChatUserKeys::className());
        profile.setValue(ChatUserKeys::username(), QStringLiteral("201"));
        return profile;
    }());
    signIn(QStringLiteral("101"));
    ASSERT_TRUE(load({QStringLiteral("201")}, false).first);

    std::optional<bool> result;
    // The empty name is skipped and 201 is cached, so nothing is left to ask for and the
    // completion runs inside the call. That is why await() is not used here: it fails on such a
    // completion.
    m_manager->loadUserProfileInBackgroundWithBuddy({QStringLiteral("201"), QString()}, false,
                                                    [&](bool ok, const BaasError &) { result = ok; });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);

    // An uncached friend is queried.
    auto [ok, error] = await<bool>([&](auto done) {
        // 404 has no profile but is not cached either, so a query is made and the completion comes
        // later, as await() requires. Finding nothing still counts as success.
        m_manager->loadUserProfileInBackgroundWithBuddy({QStringLiteral("201"), QStringLiteral("404")}, false, done);
    });
    EXPECT_TRUE(ok);
}

TEST_F(UserProfileManagerTest, ARefusedSaveChangesNeitherMemoryNorDisk)
{
    // Two updates, so that the id is known and the refused write below is aimed at the existing
    // object.
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("x")}}).first);
    ASSERT_TRUE(update({{ChatUserKeys::nickname(), QStringLiteral("y")}}).first);
    const BaasQuery pinned = BaasQuery(ChatUserKeys::className()).fromPin(QStringLiteral("101"));
    const QList<BaasObject> pinsBefore = findObjects(*m_client, pinned).first;

    // The store acts for someone else than the signed-in user: the store refuses the write.
    m_client->setCurrentUser(QStringLiteral("999"));
    auto [ok, error] = update({{ChatUserKeys::nickname(), QStringLiteral("z")}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.code, BaasError::OperationForbidden);
    // Memory and pins must change only after the store has accepted the save. Updating them
    // earlier would show "z" here.
    EXPECT_EQ(m_manager->getNickNameWithUsername(QStringLiteral("101")), QStringLiteral("y"));
    const QList<BaasObject> pinsAfter = findObjects(*m_client, pinned).first;
    ASSERT_EQ(pinsAfter.size(), pinsBefore.size());
    EXPECT_EQ(pinsAfter.first().text(ChatUserKeys::nickname()), QStringLiteral("y"));
}

// Stored values, notifications, the secure store and alerts.
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "support/TestUtil.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// Writes through one opening of the file and reads through a second one, so the values have to
// come from the disk.
TEST(UserDefaultsTest, ValuesSurviveReopeningTheFileAndInvalidRemoves)
{
    const QString file = freshDefaultsFile();
    UserDefaults::useFile(file);
    auto &d = UserDefaults::standard();
    d.setValue(QStringLiteral("checkedCities"), QStringLiteral("-1"));
    // Too large for 32 bits, so the read below also shows that integerForKey keeps the full 64-bit
    // value.
    d.setValue(QStringLiteral("listContactsTimeStamp"), qint64(1700000000123));
    d.setValue(QStringLiteral("gone"), QStringLiteral("x"));
    // An invalid QVariant takes the key out again instead of storing an empty value; contains()
    // must then say no.
    d.setValue(QStringLiteral("gone"), QVariant());
    d.synchronize();

    // Opens the same path again. The checks below ask standard() anew and leave alone the
    // reference d taken before the switch.
    UserDefaults::useFile(file);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("checkedCities")), QStringLiteral("-1"));
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("listContactsTimeStamp")), 1700000000123);
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("gone")));
    // A key that was never set reads as false.
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("never")));
}

// One post matches the observer's name, one does not, and one comes after the observer is gone;
// only the first may reach the list.
TEST(NotificationCenterTest, DeliversByNameAndForgetsDestroyedObservers)
{
    auto &center = NotificationCenter::defaultCenter();
    QStringList seen;
    {
        // Ends with the inner block and never calls removeObserver, so its destruction alone has
        // to end the registration.
        QObject observer;
        center.addObserver(&observer, QStringLiteral("loginStateChange"), [&](const Notification &n) {
            seen << n.name + QLatin1Char(':') + n.object.toString();
        });
        center.post(QStringLiteral("loginStateChange"), QStringLiteral("yes"));
        center.post(QStringLiteral("other"));
        EXPECT_EQ(center.observerCount(QStringLiteral("loginStateChange")), 1);
    }
    center.post(QStringLiteral("loginStateChange"), QStringLiteral("no"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("loginStateChange:yes")});
    EXPECT_EQ(center.observerCount(QStringLiteral("loginStateChange")), 0);
}

// The first callback unregisters both observers in the middle of a delivery. The second one must
// then be skipped even in the post that is under way, and the next post finds nobody, so the count
// stays at 1.
TEST(NotificationCenterTest, AnObserverMayRemoveItselfWhileBeingNotified)
{
    auto &center = NotificationCenter::defaultCenter();
    QObject a;
    QObject b;
    int calls = 0;
    center.addObserver(&a, QStringLiteral("RemoveAllMessages"), [&](const Notification &) {
        ++calls;
        center.removeObserver(&a);
        center.removeObserver(&b);
    });
    center.addObserver(&b, QStringLiteral("RemoveAllMessages"), [&](const Notification &) { ++calls; });
    center.post(QStringLiteral("RemoveAllMessages"));
    center.post(QStringLiteral("RemoveAllMessages"));
    EXPECT_EQ(calls, 1);
}

// The callback records the thread it runs on, which must be the test's own thread although the
// post comes from a worker.
TEST(NotificationCenterTest, PostsFromAnotherThreadArriveOnTheMainThread)
{
    auto &center = NotificationCenter::defaultCenter();
    QObject observer;
    QThread *deliveredOn = nullptr;
    QVariantMap info;
    center.addObserver(&observer, QStringLiteral("callOutWithChatter"), [&](const Notification &n) {
        deliveredOn = QThread::currentThread();
        info = n.userInfo;
    });
    QThread *worker = QThread::create([&] {
        center.post(QStringLiteral("callOutWithChatter"), {}, {{QStringLiteral("chatter"), QStringLiteral("1025")}, {QStringLiteral("type"), 1}});
    });
    worker->start();
    // Blocks this thread without running its event loop, so a delivery queued for it can come only
    // in the wait below. The worker has finished by then and can be deleted.
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitUntil([&] { return deliveredOn != nullptr; }));
    // Compares pointers only, so it would be harmless even if the recorded thread were the deleted
    // worker.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(info.value(QStringLiteral("chatter")).toString(), QStringLiteral("1025"));
}

TEST(SecureStoreTest, KeychainWithoutKeyringKeepsValuesInMemoryOnly)
{
    // No keyring runs on a headless test machine: the store must still work for the
    // session and must not write the values anywhere readable.
    KeychainSecureStore store(QStringLiteral("exhibition-test"), {QStringLiteral("Cookie")}, 500);
    if (store.keyringAvailable())
        GTEST_SKIP() << "a real keyring is available here";
    // With no keyring the value has to come back from the store itself, and removing it must leave
    // nothing behind.
    store.setValue(QStringLiteral("Cookie"), QStringLiteral("JSESSIONID=secret;"));
    EXPECT_EQ(store.value(QStringLiteral("Cookie")), QStringLiteral("JSESSIONID=secret;"));
    store.remove(QStringLiteral("Cookie"));
    EXPECT_FALSE(store.contains(QStringLiteral("Cookie")));
}

// Records the alert instead of showing it, so the request can be checked field by field without a
// window.
TEST(AlertsTest, ShowAlertWithMessageHasNoTitleAndOneOkButton)
{
    auto recorder = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(recorder);
    showAlertWithMessage(QStringLiteral("网络错误,请检查您的网络是否设置正确"));
    ASSERT_EQ(recorder->shown().size(), 1u);
    EXPECT_TRUE(recorder->shown()[0].title.isEmpty());
    EXPECT_EQ(recorder->shown()[0].buttons, QStringList{QStringLiteral("OK")});
    // Answering uses up the open alert: the first tap on button 0 finds it, the second has nothing
    // left to answer.
    EXPECT_TRUE(recorder->answer(0));
    EXPECT_FALSE(recorder->answer(0));
}

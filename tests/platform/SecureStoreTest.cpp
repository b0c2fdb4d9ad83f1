// The keyring-backed secure store across restarts: what the app saved is there again, and a
// keyring that is missing or too slow leaves a store for the run only.
#include "core/net/SessionKeys.h"
#include "platform/Keyring.h"
#include "platform/SecureStore.h"
#include "support/TestUtil.h"

#include <QMap>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A keyring whose entries outlive the stores over it (one per start). It answers on the
// event loop after answerMs, or not at all when it is absent.
class FakeKeyring : public Keyring
{
public:
    // Stands for what the keyring has on disk. The test and each fake hold it together, so it
    // outlives a store, and the counters show what the stores asked for.
    struct Entries
    {
        QMap<QString, QString> values;
        int writes = 0;
        int reads = 0;
        int answered = 0; // reads whose answer has been handed over
    };

    FakeKeyring(std::shared_ptr<Entries> entries, int answerMs = 0, bool present = true)
        : m_entries(std::move(entries))
        , m_answerMs(answerMs)
        , m_present(present)
    {
    }

    // Counts the request at once but answers from a timer, so even a delay of 0 needs a running
    // event loop. The caller has to wait for its answer, as with a real keyring.
    void read(const QString &key, ReadDone done) override
    {
        // The timer has no context object and may fire after the store and this fake are gone. The
        // callback therefore holds copies and a share of the entries, and never touches the
        // members.
        const auto entries = m_entries;
        const bool present = m_present;
        ++entries->reads;
        QTimer::singleShot(m_answerMs, [entries, present, key, done] {
            if (!present)
                done(Answer::Unavailable, {});
            else if (entries->values.contains(key))
                done(Answer::Found, entries->values.value(key));
            else
                done(Answer::NotFound, {});
            // Counted after done() has returned, so a test that sees answered equal to reads knows
            // that each answer has been fully handled.
            ++entries->answered;
        });
    }
    // Takes effect at once, without the event loop, so a store started right afterwards already
    // finds the value.
    void write(const QString &key, const QString &value) override
    {
        ++m_entries->writes;
        m_entries->values.insert(key, value);
    }
    void remove(const QString &key) override { m_entries->values.remove(key); }

private:
    std::shared_ptr<Entries> m_entries;
    int m_answerMs;
    bool m_present;
};

// Started as main() starts it: with the session keys named.
std::unique_ptr<KeychainSecureStore> startStore(std::shared_ptr<FakeKeyring::Entries> entries, int answerMs = 0,
                                                bool present = true, int timeoutMs = 500)
{
    // The store owns its fake, and dropping the store ends one run of the app. Passing the same
    // entries to the next call is the restart.
    return std::make_unique<KeychainSecureStore>(std::make_unique<FakeKeyring>(std::move(entries), answerMs, present),
                                                 SessionKeys::secureKeys(), timeoutMs);
}

// Runs three stores over the same entries. Some keys belong to the session keys named at the start
// and others, such as the one for user 1024, are made up at run time, so the later stores must
// find names they were not given.
TEST(SecureStoreTest, EveryKeySavedIsReadBackAfterARestart)
{
    auto keyring = std::make_shared<FakeKeyring::Entries>();
    const QString xmppKey = QStringLiteral("im.xmpp.password.1024@fair.lan");
    {
        auto first = startStore(keyring);
        ASSERT_TRUE(first->keyringAvailable());
        first->setValue(SessionKeys::kLoginUserName, QStringLiteral("enc-name"));
        first->setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=1"));
        first->setValue(xmppKey, QStringLiteral("xmpp-secret"));
        first->setValue(QStringLiteral("im.token.1024"), QStringLiteral("token"));
        first->setValue(QStringLiteral("gone"), QStringLiteral("soon"));
        // Saved and removed within one run, so the next start must not bring it back.
        first->remove(QStringLiteral("gone"));
    }
    auto second = startStore(keyring);
    ASSERT_TRUE(second->keyringAvailable());
    EXPECT_EQ(second->value(SessionKeys::kLoginUserName), QStringLiteral("enc-name"));
    EXPECT_EQ(second->value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=1"));
    EXPECT_EQ(second->value(xmppKey), QStringLiteral("xmpp-secret"));
    EXPECT_EQ(second->value(QStringLiteral("im.token.1024")), QStringLiteral("token"));
    EXPECT_FALSE(second->contains(QStringLiteral("gone")));
    EXPECT_FALSE(second->contains(SessionKeys::kLoginUserPassword));

    // Removed in the second run, absent in the third; the others stay.
    second->remove(xmppKey);
    // Shows that a removal in the second run reaches the keyring and is not just forgotten in that
    // store's memory.
    auto third = startStore(keyring);
    EXPECT_FALSE(third->contains(xmppKey));
    EXPECT_EQ(third->value(QStringLiteral("im.token.1024")), QStringLiteral("token"));
}

TEST(SecureStoreTest, KeyringOfAnOlderRunWithoutIndexStillGivesItsSessionKeys)
{
    auto keyring = std::make_shared<FakeKeyring::Entries>();
    // Placed in the entries directly, so there is a value but nothing that a store would have
    // written beside it. The first start can find it only because its key is among the named ones.
    keyring->values.insert(SessionKeys::kLoginUserName, QStringLiteral("enc-name"));
    auto store = startStore(keyring);
    EXPECT_EQ(store->value(SessionKeys::kLoginUserName), QStringLiteral("enc-name"));
    // The first save by this store. The start after it must find both the new run-time key and the
    // older login name, so saving one may not hide the other.
    store->setValue(QStringLiteral("im.xmpp.password.1024@fair.lan"), QStringLiteral("xmpp-secret"));
    auto next = startStore(keyring);
    EXPECT_EQ(next->value(SessionKeys::kLoginUserName), QStringLiteral("enc-name"));
    EXPECT_EQ(next->value(QStringLiteral("im.xmpp.password.1024@fair.lan")), QStringLiteral("xmpp-secret"));
}

TEST(SecureStoreTest, AMissingOrLateKeyringLeavesAStoreForThisRunOnly)
{
    // The first row answers at once that there is no keyring; the second would give the value, but
    // after 300 ms against a limit of 50.
    const struct
    {
        const char *name;
        int answerMs;
        bool present;
    } cases[] = {
        {"no keyring", 0, false},
        {"answers after the time limit", 300, true},
    };
    for (const auto &c : cases) {
        auto keyring = std::make_shared<FakeKeyring::Entries>();
        // An old value that differs from the one saved below, so a late answer that got through
        // would show.
        keyring->values.insert(SessionKeys::kCookie, QStringLiteral("JSESSIONID=old"));
        auto store = startStore(keyring, c.answerMs, c.present, 50);
        EXPECT_FALSE(store->keyringAvailable()) << c.name;
        EXPECT_FALSE(store->contains(SessionKeys::kCookie)) << c.name;
        // Taken after the start, so the comparison below covers just what setValue does: a store
        // without its keyring must not write to it.
        const int writes = keyring->writes;
        store->setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=new"));
        EXPECT_EQ(store->value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=new")) << c.name;
        EXPECT_EQ(keyring->writes, writes) << c.name;
        // The late answer finds nothing to fill.
        ASSERT_TRUE(waitUntil([&] { return keyring->answered == keyring->reads; })) << c.name;
        // Checked again once the answers are in: the old cookie arriving late must not replace the
        // one set during this run.
        EXPECT_EQ(store->value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=new")) << c.name;
    }
}

} // namespace

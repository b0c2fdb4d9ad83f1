/*
 * Turns the store client's asynchronous requests into calls a test can read from top to bottom. A
 * wrapper hands its completion to the client, the waiter polls until that completion has fired,
 * and the test gets the result and error as a pair. The fixture owns a temporary folder and a
 * started client on it, and the client's current user carries over from one request to the next.
 */
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <utility>

#include "support/TestUtil.h"
#include "baas/IBaasClient.h"
#include "baas/local/LocalBaasClient.h"

// It sits in the global namespace beside QString, so GoogleTest finds it by argument-dependent
// lookup and prints readable text in failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Starts one store request and waits for its completion, which must come on the main
// thread and never from within the call itself.
template <typename Result, typename Start>
std::pair<Result, BaasError> await(Start start)
{
    std::optional<std::pair<Result, BaasError>> out;
    bool onMainThread = false;
    start([&](const Result &result, const BaasError &error) {
        out.emplace(result, error);
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    EXPECT_FALSE(out.has_value()) << "completion ran inside the call";
    EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
    EXPECT_TRUE(onMainThread);
    // After a timeout the check above has already failed the test; the empty pair just avoids
    // reading an unset optional.
    return out.value_or(std::pair<Result, BaasError>{});
}

inline std::pair<BaasObject, BaasError> saveObject(IBaasClient &client, const BaasObject &object)
{
    return await<BaasObject>([&](auto done) { client.saveInBackground(object, done); });
}

inline std::pair<QList<BaasObject>, BaasError> findObjects(IBaasClient &client, const BaasQuery &query)
{
    return await<QList<BaasObject>>([&](auto done) { client.findInBackground(query, done); });
}

// An embedded store in a temporary folder, started the way the application starts it.
class BaasStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_client = makeClient();
    }

    // Each call uses the same folder, so a second client sees what the first one stored.
    std::unique_ptr<LocalBaasClient> makeClient()
    {
        auto client = std::make_unique<LocalBaasClient>(m_dir.filePath(QStringLiteral("store")));
        client->setApplicationId(QStringLiteral("test-app"), QStringLiteral("test-key"));
        client->enableLocalDatastore();
        client->setDefaultAcl(BaasAcl::publicReadOnly(), true);
        return client;
    }

    // The user stays current after the call, so later requests run as that user too.
    BaasObject saveAs(const QString &user, const BaasObject &object)
    {
        m_client->setCurrentUser(user);
        auto [saved, error] = saveObject(*m_client, object);
        EXPECT_FALSE(error.isError()) << error.message.toStdString();
        return saved;
    }

    static BaasObject chatUser(const QString &username, const QString &nickname = {})
    {
        BaasObject object(QStringLiteral("chatuser"));
        object.setValue(QStringLiteral("username"), username);
        if (!nickname.isEmpty())
            object.setValue(QStringLiteral("nickname"), nickname);
        return object;
    }

    // Declared before the client, so the client is destroyed first and the folder is removed after
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalBaasClient> m_client;
};

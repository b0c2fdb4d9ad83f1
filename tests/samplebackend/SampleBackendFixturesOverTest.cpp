// A folder of fixtures laid over the sample back end's own: its top-level keys win, the rest
// of the fixture stays, and a fixture that is a list is replaced whole.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "samplebackend/SampleBackend.h"

TEST(SampleBackendFixturesOver, TopLevelKeysReplaceTheirsAndListsReplaceWhole)
{
    QTemporaryDir over;
    ASSERT_TRUE(over.isValid());
    // One file is an object and the other a list, because the two are laid over in different ways.
    const QList<std::pair<const char *, QByteArray>> files{
        {"people.json", R"({"people": [{"id": 2001, "name": "国际会展服务与进出口贸易集团股份有限公司联络人"}]})"},
        {"accounts.json", R"([{"id": 1024, "loginname": "13800000000", "password": "123456", "realname": "长名字"}])"},
    };
    // The file object goes out of scope at the end of each turn, which closes it, so both fixtures
    // are on disk before the back end is built.
    for (const auto &[name, body] : files) {
        QFile file(QDir(over.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    // Has no folder laid over it and serves as the measure for what must stay unchanged.
    SampleBackend plain;
    SampleBackend laid(SampleBackend::defaultFixturesDir(), over.path());

    const QJsonObject people = laid.fixture(QStringLiteral("people")).toObject();
    // The list under the key is replaced as a whole, not merged by id, so one person is left.
    EXPECT_EQ(people[QStringLiteral("people")].toArray().size(), 1);
    EXPECT_EQ(people[QStringLiteral("people")][0][QStringLiteral("name")].toString(),
              QStringLiteral("国际会展服务与进出口贸易集团股份有限公司联络人"));
    EXPECT_EQ(people[QStringLiteral("follows")], plain.fixture(QStringLiteral("people"))[QStringLiteral("follows")])
        << "keys the folder does not name stay";
    EXPECT_EQ(laid.fixture(QStringLiteral("accounts")).toArray().size(), 1);
    QString realname;
    // Starts as true so that the check below fails if the callback never runs.
    bool otherAccount = true;
    // The account pointer is used only under the lock; what the checks need is copied out.
    laid.withLock([&] {
        if (const SampleBackend::Account *account = laid.findAccountByLoginname(QStringLiteral("13800000000")))
            realname = account->record[QStringLiteral("realname")].toString();
        otherAccount = laid.findAccountByLoginname(QStringLiteral("13900000000")) != nullptr;
    });
    EXPECT_EQ(realname, QStringLiteral("长名字"));
    EXPECT_FALSE(otherAccount) << "a list is replaced whole";
    EXPECT_EQ(laid.fixture(QStringLiteral("forum")), plain.fixture(QStringLiteral("forum"))) << "a fixture the folder lacks";
}

/*
 * Searches lists and records what comes back through a callback. The fixture pairs one search
 * object with one recorder: a test sends requests, calls finish() and then reads the recorded
 * lists, since results normally arrive later as events on the main thread. A newer request or a
 * stop discards the pending result, so the number of lists matters as much as their contents. A
 * null search text is the exception and is answered inside the call.
 */
#include "core/util/RealtimeSearchUtil.h"

#include "tests/support/TestUtil.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

QVariantMap row(const char *key, const char *value)
{
    return {{QString::fromLatin1(key), QString::fromLatin1(value)}};
}

// Keeps one entry per delivery, so a missing or doubled answer shows in the size of lists.
struct Results
{
    QList<QVariantList> lists;
    // Once false it stays false. It is also true when nothing was delivered, so tests check the
    // number of lists as well.
    bool allOnMainThread = true;

    // The callback holds a pointer to this object, which must therefore stay in place until
    // pending requests are done or dropped.
    RealtimeSearchUtil::ResultBlock block()
    {
        return [this](const QVariantList &rows) {
            allOnMainThread = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            lists.append(rows);
        };
    }
};

class RealtimeSearch : public ::testing::Test
{
protected:
    // The wait comes first so that the result is already queued when the main thread's events run.
    // In the other order it could be queued too late and the test would see no list.
    void finish()
    {
        m_util.waitForDone();
        QCoreApplication::processEvents();
    }

    RealtimeSearchUtil m_util;
    Results m_results;
};

TEST_F(RealtimeSearch, EmptyTextDeliversWholeSourceOnMainThread)
{
    const QVariantList source = {QStringLiteral("b"), 3, QStringLiteral("a")};
    // This text is empty but not null, which matters: a null text takes the immediate path
    // instead.
    m_util.realtimeSearchWithSource(source, QStringLiteral(""), QString(), m_results.block());
    EXPECT_TRUE(m_results.lists.isEmpty()); // never inside the call
    finish();
    ASSERT_EQ(m_results.lists.size(), 1);
    EXPECT_EQ(m_results.lists.first(), source);
    EXPECT_TRUE(m_results.allOnMainThread);
}

TEST_F(RealtimeSearch, PropertyMatchIgnoresCaseKeepsOrderAndSkipsRowsWithoutIt)
{
    QObject person;
    person.setProperty("name", QStringLiteral("Azhar"));
    // Three of the six rows match: two maps and the object, whose "Azhar" has the text in the
    // middle. A map with another key and a plain string have no "name" to read, although both
    // contain "zh".
    const QVariantList source = {QVariant(row("name", "Zhang")), QVariant(row("name", "Li")),
                                 QVariant(row("subject", "zh group")), QVariant(row("name", "zhao")),
                                 QVariant::fromValue(&person), QStringLiteral("zh plain text")};
    m_util.realtimeSearchWithSource(source, QStringLiteral("ZH"), QStringLiteral("name"), m_results.block());
    finish();
    ASSERT_EQ(m_results.lists.size(), 1);
    const QVariantList found = m_results.lists.first();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0).toMap().value("name"), "Zhang");
    EXPECT_EQ(found.at(1).toMap().value("name"), "zhao");
    EXPECT_EQ(found.at(2).value<QObject *>(), &person);
    EXPECT_TRUE(m_results.allOnMainThread);
}

// Texts read for one list are kept for the next keystroke over the same list, but a changed
// list, another selector, or an object whose property changed is read afresh.
TEST_F(RealtimeSearch, KeptTextsFollowChangesToTheRows)
{
    QVariantList source = {QVariant(row("name", "Zhang")), QVariant(row("name", "Li"))};
    m_util.realtimeSearchWithSource(source, QStringLiteral("zh"), QStringLiteral("name"), m_results.block());
    finish();
    // The list keeps its length and its first row, so neither is enough to tell that kept texts
    // are out of date.
    source[1] = row("name", "Zhao");
    m_util.realtimeSearchWithSource(source, QStringLiteral("zh"), QStringLiteral("name"), m_results.block());
    finish();
    m_util.realtimeSearchWithSource(source, QStringLiteral("zh"), QStringLiteral("subject"), m_results.block());
    finish();

    QObject person;
    person.setProperty("name", QStringLiteral("Li"));
    const QVariantList objects = {QVariant::fromValue(&person)};
    m_util.realtimeSearchWithSource(objects, QStringLiteral("zh"), QStringLiteral("name"), m_results.block());
    finish();
    // The list still holds the same pointer, so comparing lists would not reveal this change; the
    // property has to be read again.
    person.setProperty("name", QStringLiteral("Zhou"));
    m_util.realtimeSearchWithSource(objects, QStringLiteral("zh"), QStringLiteral("name"), m_results.block());
    finish();

    // Each request was finished before the next, so none was superseded and the lists stand in the
    // order of the requests.
    ASSERT_EQ(m_results.lists.size(), 5);
    EXPECT_EQ(m_results.lists.at(0).size(), 1);
    EXPECT_EQ(m_results.lists.at(1).size(), 2);
    EXPECT_EQ(m_results.lists.at(2).size(), 0);
    EXPECT_EQ(m_results.lists.at(3).size(), 0);
    EXPECT_EQ(m_results.lists.at(4).size(), 1);
}

TEST_F(RealtimeSearch, WithoutPropertyOnlyTextsMatch)
{
    const QVariantList source = {QStringLiteral("Zhang"), 42, QVariant(row("name", "zhao")), QStringLiteral("bozh")};
    m_util.realtimeSearchWithSource(source, QStringLiteral("zh"), QString(), m_results.block());
    // Sent without finish() in between, so it replaces the request above. Its answer is empty
    // because the number 42 is not a text.
    m_util.realtimeSearchWithSource(source, QStringLiteral("4"), QString(), m_results.block());
    finish();
    ASSERT_EQ(m_results.lists.size(), 1); // the first was superseded
    EXPECT_TRUE(m_results.lists.first().isEmpty());

    m_util.realtimeSearchWithSource(source, QStringLiteral("zh"), QString(), m_results.block());
    finish();
    EXPECT_EQ(m_results.lists.last(), (QVariantList{QStringLiteral("Zhang"), QStringLiteral("bozh")}));
}

TEST_F(RealtimeSearch, NullTextHandsSourceBackAtOnceAndNoBlockDoesNothing)
{
    const QVariantList source = {QStringLiteral("a")};
    m_util.realtimeSearchWithSource(source, QString(), QString(), m_results.block());
    // Checked before finish() on purpose: the list must already be there when the call returns.
    ASSERT_EQ(m_results.lists.size(), 1);
    EXPECT_EQ(m_results.lists.first(), source);
    m_util.realtimeSearchWithSource(source, QStringLiteral("a"), QString(), {});
    finish();
    EXPECT_EQ(m_results.lists.size(), 1);
}

TEST_F(RealtimeSearch, NewerRequestSupersedesOlderOne)
{
    QVariantList source;
    // Enough rows that the first search is probably still running when the second starts. Rows
    // whose i divides by 3 say "zhao": 0, 3, ... 49998, which makes 16667.
    for (int i = 0; i < 50000; ++i)
        source.append(QStringLiteral("row %1 %2").arg(i).arg(i % 3 ? "zhang" : "zhao"));
    Results first;
    m_util.realtimeSearchWithSource(source, QStringLiteral("z"), QString(), first.block());
    m_util.realtimeSearchWithSource(source, QStringLiteral("zhao"), QString(), m_results.block());
    finish();
    // Holds even if the first search had already ended, since no events ran between the two calls
    // to deliver its result.
    EXPECT_TRUE(first.lists.isEmpty());
    ASSERT_EQ(m_results.lists.size(), 1);
    EXPECT_EQ(m_results.lists.first().size(), 16667);
}

TEST_F(RealtimeSearch, StopDropsPendingResult)
{
    m_util.realtimeSearchWithSource({QStringLiteral("zhang")}, QStringLiteral("zh"), QString(), m_results.block());
    m_util.realtimeSearchStop();
    finish();
    EXPECT_TRUE(m_results.lists.isEmpty());
    // A later request works again.
    m_util.realtimeSearchWithSource({QStringLiteral("zhang")}, QStringLiteral("zh"), QString(), m_results.block());
    EXPECT_TRUE(waitUntil([&] { return !m_results.lists.isEmpty(); }));
}

TEST(RealtimeSearchString, Table)
{
    // A search without characters matches even a null text, while a search with characters finds
    // nothing in a null or empty one.
    const struct
    {
        QString search;
        QString text;
        bool expected;
    } cases[] = {
        {QString(), QString(), true},
        {QStringLiteral(""), QStringLiteral("abc"), true},
        {QStringLiteral("a"), QString(), false},
        {QStringLiteral("a"), QStringLiteral(""), false},
        {QStringLiteral("ZH"), QStringLiteral("Zhang"), true},
        {QStringLiteral("x"), QStringLiteral("Zhang"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RealtimeSearchUtil::realtimeSearchString(c.search, c.text), c.expected)
            << c.search.toStdString() << "/" << c.text.toStdString();
}

} // namespace

/*
 * Runs XmppStream against real Prosody and Ejabberd servers, from TLS checks and registration to
 * resumption and log contents. serverOf() keeps the servers alive between tests, so accounts and
 * server state are shared. SetUp() points s_server at the server under test, configFor() derives a
 * login from it, and login() drives a stream to its first outcome. Signal spies then collect what
 * arrives, and bodies() reduces that to message texts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <map>
#include <memory>

#include "im/xmpp/XmppStream.h"
#include "support/DnsResponder.h"
#include "support/LoopbackRelay.h"
#include "support/XmppTestServer.h"

// The stream against real servers: one private server of each installed make for the whole
// program, started on first use.
namespace {

using Kind = XmppTestServer::Kind;

// ok remembers the result of the one start, so a server that failed is not started again for each
// test; it stays here so that its errorString() can be reported.
struct Started
{
    std::unique_ptr<XmppTestServer> server;
    bool ok = false;
};

// The returned reference stays valid when the other kind is added later, since std::map does not
// move its elements.
Started &serverOf(Kind kind)
{
    static std::map<Kind, Started> servers;
    // A static initialiser runs once, so the routine is registered a single time. The inner lambda
    // can use servers without capturing it because it is static, and qAddPostRoutine() needs a
    // plain function.
    static const bool cleanup = [] {
        // Stopped while the application still runs (before static destruction).
        qAddPostRoutine([] { servers.clear(); });
        return true;
    }();
    Q_UNUSED(cleanup);
    // The first access creates an empty entry, and its null server means that nothing was started
    // yet.
    Started &s = servers[kind];
    if (!s.server) {
        s.server = XmppTestServer::make(kind);
        // All settings are made before start(). Later tests rely on them: registration for dave,
        // other.test for the TLS check, and the shared group for the roster.
        s.server->setAllowRegistration(true);
        s.server->addExtraHost(QStringLiteral("other.test"));
        s.server->addSharedGroup(QStringLiteral("robots"), {QStringLiteral("alice"), QStringLiteral("carol")});
        // Passwords follow the pattern alice and alice-pw, which configFor() rebuilds from the
        // user name.
        for (const char *user : {"alice", "bob", "carol"})
            s.server->addAccount(QString::fromLatin1(user), QString::fromLatin1(user) + QStringLiteral("-pw"));
        s.ok = s.server->start();
    }
    return s;
}

class ServerStreamTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so s_server is not used without
        // a server.
        if (!XmppTestServer::availableKinds().contains(GetParam()))
            GTEST_SKIP() << qPrintable(XmppTestServer::kindName(GetParam())) << " is not installed";
        Started &s = serverOf(GetParam());
        ASSERT_TRUE(s.ok) << qPrintable(s.server->errorString());
        s_server = s.server.get();
    }

    static XmppStreamConfig configFor(const QString &user, quint16 port = 0)
    {
        XmppStreamConfig c;
        c.host = s_server->host();
        // Port 0 stands for the server's own client port; the resumption test passes its relay's
        // port instead.
        c.port = port ? port : s_server->c2sPort();
        c.domain = s_server->domain();
        c.username = user;
        c.password = user + QStringLiteral("-pw");
        c.extraCaCertificates = s_server->caCertificates();
        c.reconnectDelayMs = 0;
        // Several tests wait for the ack of a single message, so this must not be raised to a
        // larger batch.
        c.ackRequestEvery = 1;
        return c;
    }

    // Connects and waits for connected() or disconnected(); returns the error code (0 = up).
    static int login(XmppStream &stream, const XmppStreamConfig &config)
    {
        // The spies exist before the connection starts, so neither outcome can be missed.
        QSignalSpy up(&stream, &XmppStream::connected);
        QSignalSpy down(&stream, &XmppStream::disconnected);
        stream.connectToServer(config);
        // A timeout gives -1, which differs from 0 for a working login. If both signals came, the
        // disconnection decides the result.
        if (!QTest::qWaitFor([&] { return up.size() || down.size(); }, 10000))
            return -1;
        if (!down.isEmpty())
            qInfo() << "login refused:" << down.first().value(1).toString();
        return down.isEmpty() ? 0 : down.first().value(0).toInt();
    }

    static XmlElement chat(const QString &to, const QString &body)
    {
        XmlElement m(QStringLiteral("message"));
        m.setAttribute(QStringLiteral("to"), to).setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
        m.addChild(XmlElement(QStringLiteral("body")).withText(body));
        return m;
    }

    // Presence and other stanzas without a body are ignored, so tests can compare exact lists of
    // texts in order of arrival.
    static QStringList bodies(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy) {
            const XmlElement e = args.value(0).value<XmlElement>();
            if (e.name() == QLatin1String("message") && e.hasChild(QStringLiteral("body")))
                out << e.childText(QStringLiteral("body"));
        }
        return out;
    }

    static XmppTestServer *s_server;
};

XmppTestServer *ServerStreamTest::s_server = nullptr;

} // namespace

TEST_P(ServerStreamTest, TlsIsVerifiedAgainstTheDomain)
{
    const struct
    {
        const char *what;
        bool trustCa;
        QString domain;
        int error;
    } cases[] = {
        {"trusted CA, right domain", true, QStringLiteral("exh.test"), XmppStream::NoError},
        {"CA not trusted", false, QStringLiteral("exh.test"), XmppStream::TlsFailed},
        {"certificate for another domain", true, QStringLiteral("other.test"), XmppStream::TlsFailed},
    };
    for (const auto &c : cases) {
        XmppStream stream;
        XmppStreamConfig config = configFor(QStringLiteral("alice"));
        config.resource = QStringLiteral("tls-check");
        if (!c.trustCa)
            config.extraCaCertificates.clear();
        // Only the domain changes while the host stays the same, so the third case reaches the
        // same server and fails on the name in the certificate.
        config.domain = c.domain;
        // Loopback plaintext allowed: still TLS is used and verified since the server offers it.
        config.allowPlaintext = true;
        EXPECT_EQ(login(stream, config), c.error) << c.what;
        EXPECT_EQ(stream.isConnected(), c.error == XmppStream::NoError) << c.what;
    }
}

TEST_P(ServerStreamTest, WrongPasswordAndRegistration)
{
    {
        XmppStream stream;
        QSignalSpy authFailed(&stream, &XmppStream::authenticationFailed);
        XmppStreamConfig config = configFor(QStringLiteral("alice"));
        config.password = QStringLiteral("not-alices");
        EXPECT_EQ(login(stream, config), XmppStream::AuthenticationFailed);
        EXPECT_EQ(authFailed.size(), 1);
        // The server's own log must not hold the password either.
        EXPECT_FALSE(s_server->log().contains(QStringLiteral("not-alices")));
    }
    {
        // Registration on first login; the second login finds the account.
        XmppStreamConfig config = configFor(QStringLiteral("dave"));
        config.registerAccount = true;
        XmppStream first;
        ASSERT_EQ(login(first, config), 0) << qPrintable(s_server->log().right(2000));
        EXPECT_EQ(first.bareJid(), QStringLiteral("dave@exh.test"));
        first.disconnectFromServer();
        // With registration off, this login succeeds only if the first one created a lasting
        // account.
        config.registerAccount = false;
        XmppStream second;
        EXPECT_EQ(login(second, config), 0);
    }
    if (GetParam() == Kind::Prosody) {
        // Prosody takes new accounts while it runs.
        ASSERT_TRUE(s_server->addAccount(QStringLiteral("erin"), QStringLiteral("erin-pw"))) << qPrintable(s_server->errorString());
        XmppStream stream;
        EXPECT_EQ(login(stream, configFor(QStringLiteral("erin"))), 0);
    }
    {
        // An existing name with another password is not taken over by registration.
        XmppStreamConfig config = configFor(QStringLiteral("bob"));
        // serverOf() created bob with bob-pw, so this password must be refused even though
        // registration is allowed.
        config.password = QStringLiteral("guess");
        config.registerAccount = true;
        XmppStream stream;
        EXPECT_EQ(login(stream, config), XmppStream::AuthenticationFailed);
    }
}

TEST_P(ServerStreamTest, MessagesAreAckedAndDelivered)
{
    XmppStream alice, bob;
    ASSERT_EQ(login(alice, configFor(QStringLiteral("alice"))), 0);
    ASSERT_EQ(login(bob, configFor(QStringLiteral("bob"))), 0);
    ASSERT_TRUE(alice.isStreamManagementEnabled());
    QSignalSpy acked(&alice, &XmppStream::stanzaAcked);
    QSignalSpy got(&bob, &XmppStream::stanzaReceived);
    // Bob has to be available, since the message below goes to his bare address and not to a
    // particular session.
    bob.send(XmlElement(QStringLiteral("presence")));
    // The angle brackets and the ampersand check that text is escaped on sending and restored on
    // receipt.
    const QString id = alice.send(chat(QStringLiteral("bob@exh.test"), QStringLiteral("hello <bob> & co")));
    // The ack comes from the server and the message reaches Bob on another connection, so either
    // may be first and both are awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return acked.size() && bodies(got).size(); }, 5000));
    EXPECT_EQ(acked.first().value(0).toString(), id);
    EXPECT_EQ(bodies(got), QStringList{QStringLiteral("hello <bob> & co")});

    // An iq round trip: the roster, where the shared group puts carol.
    XmlElement get(QStringLiteral("iq"));
    get.setAttribute(QStringLiteral("type"), QStringLiteral("get"));
    get.addChild(XmlElement(QStringLiteral("query"), QStringLiteral("jabber:iq:roster")));
    // It stays null until the reply handler fills it, which is what the wait below looks for.
    XmlElement roster;
    alice.sendIq(get, [&](const XmlElement &reply) { roster = reply; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !roster.isNull(); }, 5000));
    EXPECT_EQ(roster.attribute(QStringLiteral("type")), QStringLiteral("result"));
    QStringList jids;
    for (const XmlElement &item : roster.firstChild(QStringLiteral("query")).childrenNamed(QStringLiteral("item")))
        jids << item.attribute(QStringLiteral("jid"));
    // Alice never added carol, so the entry can only come from the shared group.
    EXPECT_TRUE(jids.contains(QStringLiteral("carol@exh.test"))) << qPrintable(jids.join(QLatin1Char(',')));
}

TEST_P(ServerStreamTest, WithoutAHostTheSrvRecordsNameTheServerInPriorityOrder)
{
    DnsResponder dns;
    if (!dns.isListening())
        GTEST_SKIP() << qPrintable(dns.errorString());
    QTcpServer last; // the least preferred: never reached
    ASSERT_TRUE(last.listen(QHostAddress::LocalHost, 0));
    // Port 1 refuses (a port found free could be taken by a test running beside this one);
    // addresses, not "localhost", which may lead to another program's ::1 listener first.
    const quint16 refusing = 1;
    const QString loopback = QStringLiteral("127.0.0.1");
    const QString name = QStringLiteral("_xmpp-client._tcp.") + s_server->domain();
    // The records are added as 30, 10, 20, so following them in the order given would fail. By
    // priority the client meets the refusing port, then the real server, and stops there.
    dns.addSrv(name, {30, 0, last.serverPort(), loopback});
    dns.addSrv(name, {10, 0, refusing, loopback});
    dns.addSrv(name, {20, 0, s_server->c2sPort(), loopback});

    XmppStreamConfig config = configFor(QStringLiteral("alice"));
    // With neither host nor port set, the client has to ask the responder named as its nameserver.
    config.host.clear();
    config.port = 0;
    config.nameserver = dns.address();
    XmppStream stream;
    ASSERT_EQ(login(stream, config), 0);
    // One question is enough, because the targets are addresses and need no further lookup.
    EXPECT_EQ(dns.questions(), QStringList{name});
    // Gives last a chance to notice an incoming connection; without it the check below could pass
    // merely because no events were handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(last.hasPendingConnections());
}

TEST_P(ServerStreamTest, SecondLoginWithTheSameResourceIsAConflict)
{
    XmppStream first, second;
    QSignalSpy conflict(&first, &XmppStream::conflict);
    XmppStreamConfig config = configFor(QStringLiteral("carol"));
    // The 200 ms wait below is twenty times this delay, so an unwanted reconnect would have time
    // to show.
    config.reconnectDelayMs = 10;
    ASSERT_EQ(login(first, config), 0);
    ASSERT_EQ(login(second, config), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return conflict.size() == 1; }, 5000));
    EXPECT_FALSE(first.isConnected());
    QTest::qWait(200);
    EXPECT_TRUE(second.isConnected()) << "the old session must not come back and kick the new one";
}

TEST_P(ServerStreamTest, CutLinkResumesWithoutLossOrRepeats)
{
    // Only Bob connects through the relay, so cutting it leaves Alice's session untouched.
    LoopbackRelay relay(s_server->host(), s_server->c2sPort());
    XmppStream alice, bob;
    ASSERT_EQ(login(alice, configFor(QStringLiteral("alice"))), 0);
    XmppStreamConfig bobConfig = configFor(QStringLiteral("bob"), relay.port());
    bobConfig.resource = QStringLiteral("relayed");
    ASSERT_EQ(login(bob, bobConfig), 0);
    QSignalSpy got(&bob, &XmppStream::stanzaReceived);
    // Created after the first login, so its first entry is the reconnection.
    QSignalSpy bobUp(&bob, &XmppStream::connected);
    QSignalSpy bobAcked(&bob, &XmppStream::stanzaAcked);
    // Alice must be available too, for Bob's later message to her bare address.
    alice.send(XmlElement(QStringLiteral("presence")));
    bob.send(XmlElement(QStringLiteral("presence")));
    alice.send(chat(QStringLiteral("bob@exh.test/relayed"), QStringLiteral("before")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodies(got).size() == 1; }, 5000));

    // Bob's link dies without a goodbye; Alice writes three while he is away.
    relay.setBlocked(true);
    // The relay is blocked before the cut, so Bob cannot get back in between the two.
    relay.cut();
    QSignalSpy aliceAcked(&alice, &XmppStream::stanzaAcked);
    for (const char *text : {"one", "two", "three"})
        alice.send(chat(QStringLiteral("bob@exh.test/relayed"), QString::fromLatin1(text)));
    // Three acks show that the server has taken the messages while Bob is still away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return aliceAcked.size() == 3; }, 5000));
    // What Bob sends meanwhile waits for the link.
    const QString queued = bob.send(chat(QStringLiteral("alice@exh.test"), QStringLiteral("while away")));
    QSignalSpy aliceGot(&alice, &XmppStream::stanzaReceived);

    relay.setBlocked(false);
    bob.connectToServer(bobConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bobUp.size() == 1; }, 10000));
    // The signal's first argument tells a resumed session from a new one.
    EXPECT_TRUE(bobUp.first().value(0).toBool()) << "resumed";
    // Four texts are the one from before the cut plus the three sent during it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodies(got).size() == 4 && bodies(aliceGot).size() == 1; }, 5000))
        << qPrintable(bodies(got).join(QLatin1Char('|'))) << " / " << qPrintable(bodies(aliceGot).join(QLatin1Char('|')));
    // A repeated message would arrive late, so time is left for it before the exact comparison.
    QTest::qWait(200);
    EXPECT_EQ(bodies(got), (QStringList{QStringLiteral("before"), QStringLiteral("one"), QStringLiteral("two"),
                                        QStringLiteral("three")}));
    EXPECT_EQ(bodies(aliceGot), QStringList{QStringLiteral("while away")});
    ASSERT_FALSE(bobAcked.isEmpty());
    // The message queued offline was Bob's last stanza, so its ack must come last.
    EXPECT_EQ(bobAcked.last().value(0).toString(), queued);
    // One connection for the first login and one for the resumption; more would mean extra
    // attempts.
    EXPECT_EQ(relay.acceptedConnections(), 2);
}

namespace {
// A Qt message handler is a plain function without a context, so the captured lines need a
// variable outside the test.
QStringList s_logged;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    s_logged << text;
}
} // namespace

TEST_P(ServerStreamTest, LogsCarryNoSecretsOrContent)
{
    // The test runs once for each kind of server, and lines from an earlier run must not count.
    s_logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("exh.im.xmpp=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    {
        // The streams live in an inner block, so what they log while being destroyed is still
        // captured.
        XmppStream alice, bob;
        XmppStreamConfig wrong = configFor(QStringLiteral("bob"));
        wrong.password = QStringLiteral("wrong-secret-77");
        // The outcome is not checked here; the login is made so that a failed attempt leaves its
        // traces in the log.
        login(bob, wrong);
        login(alice, configFor(QStringLiteral("alice")));
        QSignalSpy acked(&alice, &XmppStream::stanzaAcked);
        alice.send(chat(QStringLiteral("bob@exh.test"), QStringLiteral("private words 42")));
        // An ASSERT would leave the function here and skip restoring the message handler and the
        // filter rules.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !acked.isEmpty(); }, 5000));
        alice.disconnectFromServer();
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QString all = s_logged.join(QLatin1Char('\n'));
    // Shows that the capture worked, as an empty log would pass the checks below without proving
    // anything.
    EXPECT_TRUE(all.contains(QStringLiteral("authenticat"))) << "the log shows the steps";
    // Besides the plain passwords and the message text, this covers the password in base64 and the
    // user name as SCRAM's first message carries it.
    for (const QString &secret : {QStringLiteral("alice-pw"), QStringLiteral("wrong-secret-77"),
                                  QStringLiteral("private words 42"), QStringLiteral("n=alice"),
                                  QString::fromLatin1(QByteArray("alice-pw").toBase64())})
        EXPECT_FALSE(all.contains(secret)) << qPrintable(secret);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerStreamTest, ::testing::Values(Kind::Prosody, Kind::Ejabberd),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only characters that GoogleTest accepts there.
                             return XmppTestServer::kindName(info.param).toStdString();
                         });

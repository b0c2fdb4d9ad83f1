/*
 * Drives a real XmppStream over local sockets against a scripted server and checks both ends: the
 * bytes the server got and the signals the stream emitted. A typical test connects, lets the
 * server accept and play its login script, then breaks the session in some way and looks at the
 * error code, the closing tag and whether a reconnect follows. Signal spies in the fixture gather
 * events across a whole test, so tests that loop over cases clear them between rounds. Back-off
 * delays are measured on a manual clock instead of in real time.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FakeXmppServer.h"
#include "im/ImClock.h"
#include "im/xmpp/XmppStream.h"
#include "support/CriticalLog.h"
#include "support/TestServerTools.h"

namespace {

const QString kPassword = QStringLiteral("s3cret-pencil");

class XmppStreamTest : public ::testing::Test
{
protected:
    // The quiet baseline: plaintext is allowed and the timed features are kept out of the way, so
    // a test switches on just what it looks at.
    XmppStreamConfig config()
    {
        XmppStreamConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = server.port();
        c.domain = QStringLiteral("exh.test");
        c.username = QStringLiteral("alice");
        c.password = kPassword;
        c.allowPlaintext = true;
        // Tests that look at reconnects set their own delay, 10 ms in most of them, so that an
        // unwanted reconnect shows up well within the 300 ms they watch for it.
        c.reconnectDelayMs = 0;
        c.pingIntervalMs = 0;
        // Tests send a handful of stanzas and wait seconds at most, so 100 stanzas or 60 s are not
        // reached and no ack request of the client's own mixes with the bytes under test.
        c.ackRequestEvery = 100;
        c.ackRequestDelayMs = 60000;
        c.connectTimeoutMs = 5000;
        return c;
    }

    // A config that takes TLS only, trusting the CA made for exh.test in `certs`, and comes
    // back soon after a lost link.
    void tlsConfig(const QTemporaryDir &certs, XmppStreamConfig *cfg)
    {
        QString error;
        // ASSERT_TRUE returns from the function it stands in, which must therefore be void. That
        // is why the config goes out through a pointer, and why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(TestServerTools::makeCertificates(certs.path(), QStringLiteral("exh.test"), &error)) << qPrintable(error);
        *cfg = config();
        cfg->allowPlaintext = false;
        // Without this CA the handshake would fail, because the certificate made for the test is
        // signed by no authority the system knows.
        cfg->extraCaCertificates = QSslCertificate::fromPath(certs.filePath(QStringLiteral("ca.crt")));
        cfg->reconnectDelayMs = 10;
    }

    // Connects and runs the server's login script up to connected().
    void loginWith(const XmppStreamConfig &c, bool sm = true)
    {
        // The order matters: the client must have started connecting before the server can accept,
        // and the login script needs the accepted link. The wait at the end is met by any entry in
        // the spy, so a test that logs in repeatedly has to clear connected first.
        stream.connectToServer(c);
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.login(kPassword, sm));
        ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() > 0; }, 5000));
    }

    // Sets no id itself: send() returns the one the stanza goes out with, and tests match acks and
    // failures by that.
    XmlElement message(const QString &body)
    {
        XmlElement m(QStringLiteral("message"));
        m.setAttribute(QStringLiteral("to"), QStringLiteral("bob@exh.test")).setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
        m.addChild(XmlElement(QStringLiteral("body")).withText(body));
        return m;
    }

    // The code is the first argument of the latest disconnected signal, and -1 stands for no such
    // signal yet.
    int lastError() const { return disconnected.isEmpty() ? -1 : disconnected.last().value(0).toInt(); }

    FakeXmppServer server;
    XmppStream stream;
    // Members are built in the order they are declared, so the spies have to stay below the stream
    // they attach to.
    QSignalSpy connected{&stream, &XmppStream::connected};
    QSignalSpy disconnected{&stream, &XmppStream::disconnected};
    QSignalSpy received{&stream, &XmppStream::stanzaReceived};
    QSignalSpy acked{&stream, &XmppStream::stanzaAcked};
};

// A stream whose reconnects run on a manual clock, at the app's delays (1 s doubling to 30 s;
// 60 s up counts as a session that lasted).
class XmppStreamPacingTest : public XmppStreamTest
{
protected:
    XmppStreamConfig pacedConfig()
    {
        XmppStreamConfig c = config();
        // These two give the sequence 1000, 2000, 4000, 8000, 16000 and then 30000, since the next
        // doubling to 32000 is over the cap.
        c.reconnectDelayMs = 1000;
        c.reconnectMaxDelayMs = 30000;
        return c;
    }

    // The server takes the next login (no stream management: each session is a new one).
    void pacedSessionUp()
    {
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.login(kPassword, false));
        // The spy is not cleared between sessions, so the wait compares totals: the third call
        // waits for the third connected signal. One connect too many would make the counts differ.
        ++sessions;
        ASSERT_TRUE(QTest::qWaitFor([&] { return pacedUp.size() == sessions; }, 5000));
    }

    void pacedSessionEndedWith(const QByteArray &condition)
    {
        // Taken before the error is written, so that the wait is for this session's end and not
        // for an earlier one still in the spy.
        const qsizetype before = pacedDown.size();
        server.write("<stream:error><" + condition + " xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"
                     "</stream:stream>");
        ASSERT_TRUE(QTest::qWaitFor([&] { return pacedDown.size() > before; }, 5000)) << condition.constData();
    }

    // How long the stream waits before it logs in again (-1: it does not): the manual clock goes
    // on in 100 ms steps until the reconnect starts.
    qint64 delayAskedFor()
    {
        // No pending timer means that no reconnect was planned. This relies on the reconnect timer
        // being the one thing waiting on the clock, which is why keepalive pings stay off in the
        // base config.
        if (clock.pendingTimers() == 0)
            return -1;
        qint64 waited = 0;
        // The limit of ten minutes on the manual clock ends the loop if timers keep being set. The
        // result is a multiple of 100, so a delay of 1000 is found after ten steps.
        while (clock.pendingTimers() > 0 && waited < 10 * 60 * 1000) {
            clock.advance(100);
            waited += 100;
        }
        return waited;
    }

    ManualImClock clock;
    // The stream takes the address of the clock, so the clock is declared first: it is built
    // before the stream and destroyed after it.
    XmppStream paced{nullptr, &clock};
    QSignalSpy pacedUp{&paced, &XmppStream::connected};
    QSignalSpy pacedDown{&paced, &XmppStream::disconnected};
    qsizetype sessions = 0;
};

} // namespace

TEST_F(XmppStreamPacingTest, SessionsRefusedRightAfterLoginComeBackAtGrowingDelays)
{
    paced.connectToServer(pacedConfig());
    QList<qint64> delays;
    // Seven rounds reach the cap twice, which shows that the delay stays at 30000 and neither
    // grows on nor starts over. A completed login alone must not reset it, or each entry would be
    // 1000.
    for (int i = 0; i < 7; ++i) {
        ASSERT_NO_FATAL_FAILURE(pacedSessionUp());
        ASSERT_NO_FATAL_FAILURE(pacedSessionEndedWith("policy-violation"));
        delays << delayAskedFor();
    }
    EXPECT_EQ(delays, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    // A conflict ends it for good, however the sessions before went.
    ASSERT_NO_FATAL_FAILURE(pacedSessionUp());
    ASSERT_NO_FATAL_FAILURE(pacedSessionEndedWith("conflict"));
    EXPECT_EQ(pacedDown.last().value(0).toInt(), XmppStream::Conflict);
    EXPECT_EQ(delayAskedFor(), -1);
    EXPECT_FALSE(server.accept(300)) << "a kicked session must not log in again by itself";
}

TEST_F(XmppStreamPacingTest, OnlyASessionThatLastedStartsTheDelayAgain)
{
    paced.connectToServer(pacedConfig());
    // Two refusals first, so that the table below starts in the middle of the back-off with 4000
    // as the next step.
    for (qint64 expected : {1000, 2000}) {
        ASSERT_NO_FATAL_FAILURE(pacedSessionUp());
        ASSERT_NO_FATAL_FAILURE(pacedSessionEndedWith("policy-violation"));
        ASSERT_EQ(delayAskedFor(), expected);
    }
    // The rows build on each other and must keep their order. After 1000 and 2000, a session of 59
    // s goes on to 4000, one of 60 s falls back to 1000, and the refusal after it doubles that to
    // 2000.
    const struct
    {
        const char *what;
        qint64 upMs;
        qint64 nextDelay;
    } cases[] = {
        {"cut after 59 s up: still backing off", 59000, 4000},
        {"cut after 60 s up: back at the base", 60000, 1000},
        {"refused at once again: growing from the base", 0, 2000},
    };
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(pacedSessionUp()) << c.what;
        clock.advance(c.upMs);
        // A session that lasted is ended by a plain loss of the link, one refused at once by a
        // stream error. Both must feed the same back-off.
        if (c.upMs > 0)
            server.drop();
        else
            ASSERT_NO_FATAL_FAILURE(pacedSessionEndedWith("policy-violation")) << c.what;
        // Waits on the state, which serves both ways of ending. The delay may be read only after
        // the stream has noticed the loss, as no reconnect is planned before that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return paced.state() == XmppStream::State::Disconnected; }, 5000)) << c.what;
        EXPECT_EQ(delayAskedFor(), c.nextDelay) << c.what;
    }
}

TEST_F(XmppStreamTest, ScramLoginPicksTheStrongestMechanismAndNeverSendsThePassword)
{
    // The stronger mechanism is listed last in both rows, so a client that simply took the first
    // offer would fail.
    const struct
    {
        QByteArray offered;
        const char *chosen;
    } cases[] = {
        {"<mechanism>PLAIN</mechanism><mechanism>SCRAM-SHA-1</mechanism>", "SCRAM-SHA-1"},
        {"<mechanism>SCRAM-SHA-1</mechanism><mechanism>SCRAM-SHA-256</mechanism>", "SCRAM-SHA-256"},
    };
    for (const auto &c : cases) {
        // A new stream for each case, so that nothing of the earlier login can carry over, while
        // the server is shared.
        XmppStream s;
        QSignalSpy up(&s, &XmppStream::connected);
        s.connectToServer(config());
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + c.offered + "</mechanisms>"));
        ASSERT_TRUE(server.scramLogin(kPassword)) << c.chosen;
        EXPECT_EQ(server.lastMechanism(), QString::fromLatin1(c.chosen));
        // Restart: a fresh stream header, then bind.
        ASSERT_TRUE(server.openStream("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"));
        const QByteArray bind = server.waitFor("</iq>");
        EXPECT_TRUE(bind.contains("<resource>phone</resource>")) << bind.constData();
        server.write("<iq type='result' id='bind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                     "<jid>alice@exh.test/phone</jid></bind></iq>");
        ASSERT_TRUE(QTest::qWaitFor([&] { return up.size() > 0; }, 5000));
        // The argument of connected() tells a resumed session (true) from a new one (false). This
        // stream had no session before, so it must be false.
        EXPECT_EQ(up.first().value(0).toBool(), false);
        EXPECT_EQ(s.boundJid(), QStringLiteral("alice@exh.test/phone"));
        EXPECT_FALSE(server.everything().contains(kPassword.toUtf8()));
        EXPECT_FALSE(server.everything().contains(kPassword.toUtf8().toBase64()));
    }
}

TEST_F(XmppStreamTest, RefusesToAuthenticateWhereItCannotBeSafe)
{
    // Counts over all cases: just the wrong server signature is a failed authentication. The other
    // two stop before any credentials are sent and must not raise this signal.
    QSignalSpy authFailed(&stream, &XmppStream::authenticationFailed);
    // The first row offers no STARTTLS to a client that insists on TLS. The second allows an
    // unencrypted link but offers PLAIN alone, which would send the password readable. In the
    // third the server finishes SCRAM with a wrong signature, so the client must turn it down
    // although the server reports success.
    const struct
    {
        const char *what;
        bool allowPlaintext;
        QByteArray features;
        bool wrongServerSignature;
        int error;
    } cases[] = {
        {"no TLS offered, plaintext not allowed", false,
         "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>SCRAM-SHA-1</mechanism></mechanisms>", false,
         XmppStream::TlsRequired},
        {"PLAIN outside TLS", true,
         "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism></mechanisms>", false,
         XmppStream::NoMechanism},
        {"server does not know the password", true,
         "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>SCRAM-SHA-1</mechanism></mechanisms>", true,
         XmppStream::AuthenticationFailed},
    };
    for (const auto &c : cases) {
        disconnected.clear();
        XmppStreamConfig cfg = config();
        cfg.allowPlaintext = c.allowPlaintext;
        stream.connectToServer(cfg);
        ASSERT_TRUE(server.accept()) << c.what;
        ASSERT_TRUE(server.openStream(c.features)) << c.what;
        if (c.wrongServerSignature) {
            ASSERT_TRUE(server.scramLogin(kPassword, false)) << c.what;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000)) << c.what;
        EXPECT_EQ(lastError(), c.error) << c.what;
        EXPECT_FALSE(stream.isConnected()) << c.what;
        // Nothing after the header: no credentials, no stanzas.
        EXPECT_FALSE(server.unread().contains("<auth")) << c.what;
        EXPECT_FALSE(server.everything().contains(kPassword.toUtf8().toBase64()));
    }
    EXPECT_EQ(authFailed.size(), 1);
    // The spy is not cleared in the loop, so this holds for all three cases together.
    EXPECT_TRUE(connected.isEmpty());
}

TEST_F(XmppStreamTest, HostileServerDataClosesTheStreamWithAnError)
{
    // With the limit of 8192 bytes set below, the size cases go over it in different places: in a
    // body, inside a start tag, and in text outside any stanza. The tag that never ends must be
    // caught while still incomplete, since waiting for a whole element would let the buffer grow
    // without end.
    const struct
    {
        const char *what;
        QByteArray data;
        const char *condition;
        int error;
    } cases[] = {
        {"malformed", "<message><body>x</message>", "not-well-formed", XmppStream::ProtocolError},
        {"oversized", "<message><body>" + QByteArray(20000, 'x') + "</body></message>", "policy-violation",
         XmppStream::StanzaTooLarge},
        {"entity reference", "<message><body>&xxe;</body></message>", "not-well-formed", XmppStream::ProtocolError},
        {"processing instruction", "<?evil?>", "restricted-xml", XmppStream::ProtocolError},
        {"invalid UTF-8", "<message from='bob@exh.test/x'><body>X\xffY</body></message>", "not-well-formed",
         XmppStream::ProtocolError},
        {"start tag that never ends", "<message from='bob@exh.test/x' x='" + QByteArray(1 << 20, 'a'),
         "policy-violation", XmppStream::StanzaTooLarge},
        {"large start tag", "<message x='" + QByteArray(64 * 1024, 'a') + "'><body>x</body></message>",
         "policy-violation", XmppStream::StanzaTooLarge},
        {"text between stanzas", QByteArray(1 << 20, 'a'), "policy-violation", XmppStream::StanzaTooLarge},
    };
    for (const auto &c : cases) {
        connected.clear();
        disconnected.clear();
        received.clear();
        XmppStreamConfig cfg = config();
        // Low enough for the oversized data to stay small, yet far above the harmless stanza that
        // goes in front of it.
        cfg.maxStanzaBytes = 8192;
        loginWith(cfg, false);
        // One write carries both parts, so the stream may get them in a single read and still has
        // to deliver the first stanza before it reports the error.
        server.write("<message from='bob@exh.test/x' id='ok'><body>fine</body></message>" + c.data);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000)) << c.what;
        EXPECT_EQ(lastError(), c.error) << c.what;
        EXPECT_EQ(received.size(), 1) << c.what << ": the good stanza before it still arrives";
        const QByteArray answer = server.waitFor("</stream:stream>");
        EXPECT_TRUE(answer.contains("<stream:error><" + QByteArray(c.condition))) << c.what << answer.constData();
    }
}

TEST_F(XmppStreamTest, AcksResumesAndResendsWhatTheServerNeverGot)
{
    XmppStreamConfig cfg = config();
    cfg.reconnectDelayMs = 10;
    loginWith(cfg);
    // Guards the rest of the test: without stream management there are no acks to count and
    // nothing to resume.
    ASSERT_TRUE(stream.isStreamManagementEnabled());
    const QString first = stream.send(message(QStringLiteral("one")));
    const QString second = stream.send(message(QStringLiteral("two")));
    const QString third = stream.send(message(QStringLiteral("three")));
    // Reads past the first three messages, so that the later look for "two" covers just what is
    // sent after the resumption.
    EXPECT_FALSE(server.waitFor("three</body></message>").isEmpty());

    // Two inbound stanzas, then the server asks how many we handled.
    server.write("<message from='bob@exh.test/x' id='in1'><body>a</body></message>"
                 "<presence from='bob@exh.test/x'/><r xmlns='urn:xmpp:sm:3'/>");
    // The message and the presence make h 2. The request itself is not counted, as stream
    // management counts stanzas only.
    EXPECT_FALSE(server.waitFor("<a xmlns=\"urn:xmpp:sm:3\" h=\"2\"/>").isEmpty());
    server.write("<a xmlns='urn:xmpp:sm:3' h='1'/>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return acked.size() == 1; }, 5000));
    // The server's h of 1 covers the first message sent. "two" and "three" stay in the queue of
    // unacked stanzas.
    EXPECT_EQ(acked.first().value(0).toString(), first);

    // The link breaks; while down, one more is queued.
    server.drop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000));
    // Sent while there is no link: the stanza still gets its id and joins the queue behind
    // "three".
    const QString fourth = stream.send(message(QStringLiteral("four")));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>SCRAM-SHA-1</mechanism></mechanisms>"));
    ASSERT_TRUE(server.scramLogin(kPassword));
    ASSERT_TRUE(server.openStream("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><sm xmlns='urn:xmpp:sm:3'/>"));
    const QByteArray resume = server.waitFor("/>");
    // The client repeats its own count of 2, so the server knows which of its stanzas arrived, and
    // names the session by the id that the login script handed out.
    EXPECT_TRUE(resume.contains("<resume xmlns=\"urn:xmpp:sm:3\" h=\"2\" previd=\"sm1\"")) << resume.constData();
    // The server got "two" before the cut.
    server.write("<resumed xmlns='urn:xmpp:sm:3' h='2' previd='sm1'/>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 2; }, 5000));
    EXPECT_TRUE(connected.last().value(0).toBool());
    const QByteArray again = server.waitFor("four</body></message>");
    EXPECT_FALSE(again.contains("two"));
    EXPECT_LT(again.indexOf(third.toUtf8()), again.indexOf(fourth.toUtf8()));
    // The h of 2 in the resumed reply is an ack in its own right: it confirms "two", which leaves
    // "three" and "four" to be sent again.
    EXPECT_EQ(acked.size(), 2);
    EXPECT_EQ(acked.last().value(0).toString(), second);

    // Acks of the resent stanzas count from the resumed h.
    // A stale ack and one beyond what was sent confirm nothing.
    server.write("<a xmlns='urn:xmpp:sm:3' h='1'/><a xmlns='urn:xmpp:sm:3' h='99'/>");
    server.unread();
    EXPECT_EQ(acked.size(), 2);
    // Counted from the start of the session, 4 covers all four messages. The two still open are
    // confirmed together, in the order they were sent.
    server.write("<a xmlns='urn:xmpp:sm:3' h='4'/>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return acked.size() == 4; }, 5000));
    EXPECT_EQ(acked.at(2).value(0).toString(), third);
    EXPECT_EQ(acked.at(3).value(0).toString(), fourth);
}

TEST_F(XmppStreamTest, FailedResumptionBindsAnewAndResendsUnacked)
{
    XmppStreamConfig cfg = config();
    cfg.reconnectDelayMs = 10;
    loginWith(cfg);
    // Left unacked on purpose, like the roster request below, so that both are still queued when
    // the link is dropped.
    const QString lost = stream.send(message(QStringLiteral("lost?")));
    bool answered = false;
    QString condition;
    XmlElement get(QStringLiteral("iq"));
    get.setAttribute(QStringLiteral("type"), QStringLiteral("get"));
    get.addChild(XmlElement(QStringLiteral("query"), QStringLiteral("jabber:iq:roster")));
    const QString iqId = stream.sendIq(get, [&](const XmlElement &reply) {
        answered = true;
        condition = XmppStream::errorCondition(reply);
    });
    EXPECT_FALSE(server.waitFor("jabber:iq:roster\"/></iq>").isEmpty());
    server.drop();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>SCRAM-SHA-1</mechanism></mechanisms>"));
    ASSERT_TRUE(server.scramLogin(kPassword));
    ASSERT_TRUE(server.openStream("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><sm xmlns='urn:xmpp:sm:3'/>"));
    EXPECT_FALSE(server.waitFor("previd=\"sm1\"/>").isEmpty());
    // The server no longer knows the session. The client has to fall back to binding on the same
    // stream instead of giving up the login.
    server.write("<failed xmlns='urn:xmpp:sm:3'><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></failed>");
    const QByteArray bind = server.waitFor("</iq>");
    EXPECT_TRUE(bind.contains("xmpp-bind")) << bind.constData();
    server.write("<iq type='result' id='bind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@exh.test/phone</jid></bind></iq>");
    EXPECT_FALSE(server.waitFor("resume=\"true\"").isEmpty());
    // A new id for a new session: stream management starts over here, and the counts of sm1 no
    // longer apply.
    server.write("<enabled xmlns='urn:xmpp:sm:3' id='sm2' resume='true'/>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 2; }, 5000));
    // False tells the listener that this is a new session, so whatever the server kept for the old
    // one is gone.
    EXPECT_FALSE(connected.last().value(0).toBool());
    // Both were unacked: the message and the roster request go out again on the new session.
    const QByteArray resent = server.waitFor("jabber:iq:roster\"/></iq>");
    EXPECT_TRUE(resent.contains(lost.toUtf8())) << resent.constData();
    // The reply callback outlives the first session, because the resent request keeps its id. The
    // request named no addressee, and an answer from the account's own bare address is accepted
    // for it.
    server.write("<iq type='result' id='" + iqId.toUtf8() + "' from='alice@exh.test'><query xmlns='jabber:iq:roster'/></iq>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_EQ(condition, QString());
}

TEST_F(XmppStreamTest, AnswersRequestsOnlyFromWhomTheyWereAsked)
{
    // Without stream management, so that no acks or ack requests stand between the bytes looked at
    // below.
    loginWith(config(), false);
    QStringList replies;
    auto ask = [&](const QString &to, int timeoutMs) {
        XmlElement iq(QStringLiteral("iq"));
        iq.setAttribute(QStringLiteral("type"), QStringLiteral("get"));
        if (!to.isEmpty())
            iq.setAttribute(QStringLiteral("to"), to);
        iq.addChild(XmlElement(QStringLiteral("query"), QStringLiteral("http://jabber.org/protocol/disco#info")));
        return stream.sendIq(iq, [&](const XmlElement &reply) {
            replies << reply.attribute(QStringLiteral("type")) + QLatin1Char(':') + XmppStream::errorCondition(reply);
        }, timeoutMs);
    };
    const QString toRoom = ask(QStringLiteral("room@groups.exh.test"), 5000);
    // No addressee and a short timeout: the one answer sent for it comes from a stranger, so after
    // 150 ms the stream has to give up by itself.
    const QString toServer = ask({}, 150);
    // A forged answer from someone else is dropped; the real one counts once.
    server.write("<iq type='result' id='" + toRoom.toUtf8() + "' from='mallory@exh.test/x'/>"
                 "<iq type='error' id='" + toRoom.toUtf8() + "' from='room@groups.exh.test'><error type='cancel'>"
                 "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"
                 "<iq type='result' id='" + toRoom.toUtf8() + "' from='room@groups.exh.test'/>"
                 "<iq type='result' id='" + toServer.toUtf8() + "' from='eve@exh.test'/>");
    // The server's own ping is answered by the stream, not handed on.
    server.write("<iq type='get' id='p1' from='exh.test'><ping xmlns='urn:xmpp:ping'/></iq>");
    const QByteArray pong = server.waitFor("to=\"exh.test\"/>");
    EXPECT_TRUE(pong.endsWith("<iq type=\"result\" id=\"p1\" to=\"exh.test\"/>")) << pong.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 2; }, 5000));
    // The room's error comes first and ends that request, so the result sent after it finds
    // nothing pending. The forged answer from eve did not settle the other request, which ends in
    // an error made by the stream when the time is up.
    EXPECT_EQ(replies, (QStringList{QStringLiteral("error:item-not-found"), QStringLiteral("error:remote-server-timeout")}));
    // Neither the forged and surplus answers nor the ping may reach the listener as ordinary
    // stanzas.
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(XmppStreamTest, ConflictEndsTheSessionWithoutReconnecting)
{
    XmppStreamConfig cfg = config();
    // A short delay on purpose: with 10 ms, a reconnect would be seen many times over within the
    // 300 ms of the last check.
    cfg.reconnectDelayMs = 10;
    QSignalSpy conflict(&stream, &XmppStream::conflict);
    QSignalSpy failed(&stream, &XmppStream::stanzaFailed);
    loginWith(cfg);
    const QString id = stream.send(message(QStringLiteral("pending")));
    server.write("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return conflict.size() == 1; }, 5000));
    EXPECT_EQ(lastError(), XmppStream::Conflict);
    // No later session will resend the queue after a conflict, so the unacked message has to be
    // reported as failed by its id instead of vanishing silently.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().value(0).toString(), id);
    EXPECT_FALSE(server.accept(300)) << "a kicked session must not log in again by itself";
}

TEST_F(XmppStreamTest, StreamErrorFromTheServerIsAnsweredWithOneClosingTag)
{
    // The rows differ in whether the server closes its own side too. The client owes exactly one
    // closing tag either way, and must not wait for the server's end in the first row.
    const struct
    {
        const char *what;
        QByteArray data;
        int error;
    } cases[] = {
        {"error alone", "<stream:error><system-shutdown xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>",
         XmppStream::StreamError},
        {"error and the server's own end",
         "<stream:error><policy-violation xmlns='urn:ietf:params:xml:ns:xmpp-streams'/><text "
         "xmlns='urn:ietf:params:xml:ns:xmpp-streams'>bye</text></stream:error></stream:stream>",
         XmppStream::StreamError},
        {"conflict", "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>",
         XmppStream::Conflict},
    };
    for (const auto &c : cases) {
        disconnected.clear();
        connected.clear();
        loginWith(config());
        // Discards what is left of the login, so the count below sees just what the client sends
        // after the error.
        server.unread();
        server.write(c.data);
        // Waiting for the link to go down ensures that a second closing tag would already have
        // arrived when the tags are counted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.clientConnected(); }, 5000)) << c.what;
        EXPECT_EQ(server.unread().count("</stream:stream>"), 1) << c.what;
        ASSERT_EQ(disconnected.size(), 1) << c.what;
        EXPECT_EQ(lastError(), c.error) << c.what;
    }
    // A server that hangs up right after the error (over TLS, as servers do): the closing tag
    // finds the link gone, and that is no lost link to come back over.
    QTemporaryDir certs;
    XmppStreamConfig cfg;
    ASSERT_NO_FATAL_FAILURE(tlsConfig(certs, &cfg));
    disconnected.clear();
    connected.clear();
    stream.connectToServer(cfg);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.openStream("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"));
    ASSERT_TRUE(server.startTls(certs.path()));
    ASSERT_TRUE(server.login(kPassword, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 1; }, 5000));
    server.write("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>");
    // Cuts the link straight after the write, so the client may find it gone while it is still
    // answering. The conflict must win over the lost connection as the reported error, or the
    // stream would log in again.
    server.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000));
    EXPECT_EQ(lastError(), XmppStream::Conflict);
    EXPECT_FALSE(server.accept(300)) << "a kicked session must not log in again by itself";
}

TEST_F(XmppStreamTest, SilentServerIsDroppedByTheKeepalive)
{
    XmppStreamConfig cfg = config();
    // A ping goes out after 50 ms and the script leaves it unanswered, so the timeout of 100 ms
    // runs out long before the wait does.
    cfg.pingIntervalMs = 50;
    cfg.pingTimeoutMs = 100;
    loginWith(cfg, false);
    const QByteArray ping = server.waitFor("</iq>");
    EXPECT_TRUE(ping.contains("<ping xmlns=\"urn:xmpp:ping\"/>")) << ping.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000));
    EXPECT_EQ(lastError(), XmppStream::Timeout);
}

TEST_F(XmppStreamTest, HostileStreamHeaderIsRefused)
{
    // Both cases hit the client before any features or login: it has sent its header and is still
    // waiting for a valid one in return.
    const struct
    {
        const char *what;
        QByteArray data;
        const char *condition;
        int error;
    } cases[] = {
        {"document type declaration",
         "<?xml version='1.0'?><!DOCTYPE stream:stream [<!ENTITY boom 'boom'>]>" + FakeXmppServer::header().mid(21)
             + "<stream:features/>",
         "<restricted-xml", XmppStream::ProtocolError},
        {"header that never ends", FakeXmppServer::header().chopped(1) + " x='" + QByteArray(8 << 20, 'a'),
         "<policy-violation", XmppStream::StanzaTooLarge},
    };
    for (const auto &c : cases) {
        disconnected.clear();
        stream.connectToServer(config());
        ASSERT_TRUE(server.accept()) << c.what;
        // Waits for the end of the client's own header, so that the data comes as the answer to
        // it.
        ASSERT_FALSE(server.waitFor("xml:lang='en'>").isEmpty()) << c.what;
        server.write(c.data);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000)) << c.what;
        EXPECT_EQ(lastError(), c.error) << c.what;
        EXPECT_TRUE(server.waitFor("</stream:stream>").contains(c.condition)) << c.what;
        EXPECT_TRUE(connected.isEmpty()) << c.what;
    }
}

// A byte comes every 10 ms, far more often than the 100 ms limits. If raw bytes counted as a sign
// of life, the link would stay up and the wait of 3 s would fail. Only a finished stanza may do
// that.
TEST_F(XmppStreamTest, BytesWithoutAStanzaDoNotKeepTheLinkUp)
{
    XmppStreamConfig cfg = config();
    cfg.pingIntervalMs = 100;
    cfg.pingTimeoutMs = 100;
    loginWith(cfg, false);
    // A stanza that trickles in and never ends, one byte at a time.
    server.write("<message from='bob@exh.test/x'><body>");
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] { server.write("a"); });
    trickle.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 3000));
    EXPECT_EQ(lastError(), XmppStream::Timeout);
}

TEST_F(XmppStreamTest, LoginThatNeverGotThroughDoesNotComeBack)
{
    // Nothing listens there at first; a server that starts later must not get a login.
    XmppStreamConfig cfg = config();
    cfg.port = TestServerTools::freePort();
    cfg.reconnectDelayMs = 10;
    stream.connectToServer(cfg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000));
    EXPECT_EQ(lastError(), XmppStream::ConnectionFailed);
    // Takes over the very port that was just refused, so any further attempt by the stream would
    // show up as a pending connection.
    QTcpServer later;
    ASSERT_TRUE(later.listen(QHostAddress::LocalHost, cfg.port));
    EXPECT_FALSE(QTest::qWaitFor([&] { return later.hasPendingConnections(); }, 300))
        << "a failed login reconnected by itself";
    EXPECT_EQ(stream.state(), XmppStream::State::Disconnected);

    // A session that was up and is closed by whoever hears of its loss stays closed.
    XmppStream logged;
    QSignalSpy up(&logged, &XmppStream::connected);
    // Closes the stream from inside its own signal. The reconnect must be off afterwards, whether
    // it is planned before or after the listeners are called.
    QObject::connect(&logged, &XmppStream::disconnected, &logged, [&] { logged.disconnectFromServer(); });
    cfg.port = server.port();
    logged.connectToServer(cfg);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.login(kPassword, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return up.size() == 1; }, 5000));
    server.drop();
    EXPECT_FALSE(server.accept(300)) << "closed on its loss, yet it reconnected";
    EXPECT_EQ(logged.state(), XmppStream::State::Disconnected);
}

TEST_F(XmppStreamTest, StreamErrorOverTlsEndsTheStreamOnce)
{
    QTemporaryDir certs;
    XmppStreamConfig cfg;
    ASSERT_NO_FATAL_FAILURE(tlsConfig(certs, &cfg));
    stream.connectToServer(cfg);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.openStream("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"));
    ASSERT_TRUE(server.startTls(certs.path()));
    ASSERT_TRUE(server.login(kPassword, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 1; }, 5000));

    // A malformed stanza with plenty behind it, still arriving while the error goes out.
    QByteArray more;
    while (more.size() < 256 * 1024)
        more += "<message from='bob@exh.test/x'><body>more</body></message>";
    server.write("<message><body>x</message>" + more);
    for (int i = 0; i < 8; ++i)
        server.write(more);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000));
    EXPECT_FALSE(server.waitFor("</stream:stream>").isEmpty());
    EXPECT_FALSE(server.unread().contains("</stream:stream>")) << "the stream was closed more than once";
    EXPECT_EQ(disconnected.size(), 1);
    EXPECT_EQ(lastError(), XmppStream::ProtocolError);
    // The first back-off step, not its cap.
    EXPECT_TRUE(server.accept(2000));
}

TEST_F(XmppStreamTest, FailuresAreLoggedPlainlyAtTheDefaultLevel)
{
    QTemporaryDir certs;
    QString error;
    ASSERT_TRUE(TestServerTools::makeCertificates(certs.path(), QStringLiteral("exh.test"), &error)) << qPrintable(error);
    enum class Script { Nothing, UntrustedCertificate, WrongPassword };
    // Each script makes the login fail at a different stage: connecting, the TLS handshake, and
    // SASL. The line names the stage and the detail names the cause.
    const struct
    {
        const char *what;
        Script script;
        const char *line;
        const char *detail;
    } cases[] = {
        {"nobody listening", Script::Nothing, "no connection to the chat server", "refused"},
        {"certificate of an unknown CA", Script::UntrustedCertificate, "TLS with the chat server failed", "certificate"},
        {"password refused", Script::WrongPassword, "the chat server refused the login", "authentication failed"},
    };
    for (const auto &c : cases) {
        // Made anew for each case and before the connection starts, so that the count of one line
        // covers this failure alone.
        CriticalLog log(QtWarningMsg);
        disconnected.clear();
        XmppStreamConfig cfg = config();
        if (c.script == Script::Nothing)
            cfg.port = TestServerTools::freePort();
        // The CA is deliberately not added to the config, so the client must reject the
        // certificate. The server sees this as a handshake that fails, hence the expected false
        // below.
        if (c.script == Script::UntrustedCertificate)
            cfg.allowPlaintext = false;
        stream.connectToServer(cfg);
        if (c.script == Script::UntrustedCertificate) {
            ASSERT_TRUE(server.accept()) << c.what;
            ASSERT_TRUE(server.openStream("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>")) << c.what;
            EXPECT_FALSE(server.startTls(certs.path())) << c.what;
        } else if (c.script == Script::WrongPassword) {
            ASSERT_TRUE(server.accept()) << c.what;
            ASSERT_TRUE(server.openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                          "<mechanism>SCRAM-SHA-1</mechanism></mechanisms>")) << c.what;
            // The server checks against another password than the one the client uses, so the
            // proof does not match and the login is refused.
            EXPECT_FALSE(server.scramLogin(QStringLiteral("another password"))) << c.what;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnected.isEmpty(); }, 5000)) << c.what;
        const QString logged = log.joined();
        const QStringList lines = log.messages().filter(QString::fromLatin1(c.line));
        // Exactly one line for each failure: none would leave the user without a reason, and
        // several would report one failure as many.
        ASSERT_EQ(lines.size(), 1) << c.what << "\n" << qPrintable(logged);
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("exh.im.xmpp: "))) << qPrintable(lines.first());
        // The detail is matched without regard to case, as its wording comes from the error text
        // and may be capitalised differently.
        EXPECT_TRUE(lines.first().contains(QString::fromLatin1(c.detail), Qt::CaseInsensitive)) << qPrintable(lines.first());
        EXPECT_TRUE(lines.first().contains(QStringLiteral("exh.test"))) << qPrintable(lines.first());
        EXPECT_FALSE(logged.contains(kPassword)) << c.what;
    }
}

// When a private test server counts as up: not when its port takes connections, but when it
// presents the test certificate, takes a login and its services answer.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "support/TestServerTools.h"
#include "support/XmppReadinessProbe.h"
#include "support/XmppTestServer.h"

namespace {

using Kind = XmppTestServer::Kind;

// A "server" whose client port takes connections but says nothing, as a server does while it
// is still starting: a port check calls it up.
class SilentServer : public XmppTestServer
{
public:
    SilentServer()
        : XmppTestServer(QStringLiteral("exh.test"), QStringLiteral("silent.log"))
    {
    }
    Kind kind() const override { return Kind::Prosody; }
    bool addAccount(const QString &, const QString &) override { return true; }
    bool start() override
    {
        if (!prepare({}) || !m_port.listen(QHostAddress::LocalHost, c2sPort()))
            return false;
        return launch(TestServerTools::findTool(QStringLiteral("sleep")), {QStringLiteral("60")},
                      QProcessEnvironment::systemEnvironment(), 1500, [] { return true; }, [] { return false; });
    }

private:
    QTcpServer m_port; // no event loop runs while start() waits: connections queue unanswered
};

TEST(ServerReadinessTest, AnOpenPortThatSaysNothingIsNotUp)
{
    SilentServer server;
    const QDeadlineTimer patience(30000);
    EXPECT_FALSE(server.start()) << "called up on its open port alone";
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(server.errorString().contains(QLatin1String("stream features"))) << qPrintable(server.errorString());
    EXPECT_FALSE(patience.hasExpired());
}

// A "server" whose first starts end the way a real one does when a port it was given is taken
// meanwhile (or for another reason), then comes up by listening itself.
class PortRaceServer : public XmppTestServer
{
public:
    PortRaceServer(int failures, const QString &logLine)
        : XmppTestServer(QStringLiteral("exh.test"), QStringLiteral("race.log"))
        , m_failures(failures)
        , m_logLine(logLine)
    {
    }
    Kind kind() const override { return Kind::Prosody; }
    bool addAccount(const QString &, const QString &) override { return true; }
    bool start() override
    {
        return startRetryingTakenPorts([this] {
            ++attempts;
            folders.insert(directory());
            if (!prepare({}))
                return false;
            if (attempts <= m_failures) {
                QFile log(path(QStringLiteral("race.log")));
                if (log.open(QIODevice::WriteOnly))
                    log.write(m_logLine.toUtf8());
                return false;
            }
            return m_port.listen(QHostAddress::LocalHost, c2sPort());
        });
    }
    int attempts = 0;
    QSet<QString> folders;

private:
    int m_failures;
    QString m_logLine;
    QTcpServer m_port;
};

TEST(ServerReadinessTest, AStartWhosePortWasTakenIsTriedAgainInAFreshFolder)
{
    const QString ejabberdTaken = QStringLiteral("[error] Failed to open socket at 127.0.0.1:46065 for ejabberd_http: address already in use");
    const QString prosodyTaken = QStringLiteral("error Failed to open server port 5222 on 127.0.0.1, check that Prosody or another XMPP server is not already running");
    const struct
    {
        int failures;
        QString logLine;
        bool started;
        int attempts;
    } cases[] = {
        {0, ejabberdTaken, true, 1},
        {1, ejabberdTaken, true, 2},
        {2, prosodyTaken, true, 3},
        {3, prosodyTaken, false, 3}, // gives up after three tries
        {1, QStringLiteral("[critical] Failed to start ejabberd application: badarg"), false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logLine.toStdString() + " x" + std::to_string(c.failures));
        PortRaceServer server(c.failures, c.logLine);
        EXPECT_EQ(server.start(), c.started);
        EXPECT_EQ(server.attempts, c.attempts);
        EXPECT_EQ(server.folders.size(), c.attempts) << "each try in a folder of its own";
    }
}

// Ports for test servers come from below the range the kernel takes connections' local ports
// from, so no connection made meanwhile can take one; they are distinct and free.
TEST(ServerReadinessTest, ServerPortsAreFreeDistinctAndOutsideTheOutgoingRange)
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    ASSERT_TRUE(range.open(QIODevice::ReadOnly));
    const int outgoingStart = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt();
    for (int round = 0; round < 20; ++round) {
        const QList<quint16> ports = TestServerTools::freePorts(3);
        ASSERT_EQ(ports.size(), 3);
        EXPECT_EQ(QSet<quint16>(ports.begin(), ports.end()).size(), 3);
        for (quint16 port : ports) {
            EXPECT_LT(port, outgoingStart);
            QTcpServer probe;
            EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, port)) << port;
        }
    }
}

class ServerReadinessProbeTest : public ::testing::TestWithParam<Kind>
{
};

TEST_P(ServerReadinessProbeTest, TheCertificateTheLoginAndTheServicesMustAllBeThere)
{
    if (!XmppTestServer::availableKinds().contains(GetParam()))
        GTEST_SKIP() << qPrintable(XmppTestServer::kindName(GetParam())) << " is not installed";
    const std::unique_ptr<XmppTestServer> server = XmppTestServer::make(GetParam());
    server->addAccount(QStringLiteral("alice"), QStringLiteral("alice-pw"));
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());

    // Another certificate for the same domain from another CA, both CAs trusted: the handshake
    // verifies, only the comparison tells it is not the one the server was given.
    QTemporaryDir other;
    QString error;
    ASSERT_TRUE(TestServerTools::makeCertificates(other.path(), server->domain(), &error)) << qPrintable(error);
    const QSslCertificate otherCertificate = QSslCertificate::fromPath(other.filePath(QStringLiteral("server.crt"))).value(0);
    const QList<QSslCertificate> bothCas = server->caCertificates() + QSslCertificate::fromPath(other.filePath(QStringLiteral("ca.crt")));

    const XmppReadinessProbe::Target ready{server->host(),
                                           server->c2sPort(),
                                           server->httpsPort(),
                                           server->domain(),
                                           bothCas,
                                           QSslCertificate::fromPath(server->path(QStringLiteral("server.crt"))).value(0),
                                           QStringLiteral("alice"),
                                           QStringLiteral("alice-pw"),
                                           {server->mucDomain(), server->roomsDomain(), server->uploadDomain()}};
    const struct
    {
        const char *what;
        std::function<void(XmppReadinessProbe::Target &)> change;
        const char *why; // in the probe's message; empty: ready
    } cases[] = {
        {"the server as started", [](XmppReadinessProbe::Target &) {}, ""},
        {"another certificate expected", [&](XmppReadinessProbe::Target &t) { t.certificate = otherCertificate; },
         "not the test certificate"},
        {"its CA not trusted", [&](XmppReadinessProbe::Target &t) { t.caCertificates = QSslCertificate::fromPath(other.filePath(QStringLiteral("ca.crt"))); },
         "TLS"},
        {"a wrong password", [](XmppReadinessProbe::Target &t) { t.password = QStringLiteral("not-alices"); },
         "refused"},
        {"a service that does not answer", [](XmppReadinessProbe::Target &t) { t.services << QStringLiteral("nothing.exh.test"); },
         "nothing.exh.test"},
    };
    for (const auto &c : cases) {
        XmppReadinessProbe::Target target = ready;
        c.change(target);
        XmppReadinessProbe probe(target);
        const bool up = probe.check(QDeadlineTimer(20000));
        EXPECT_EQ(up, !*c.why) << c.what << ": " << qPrintable(probe.errorString());
        EXPECT_TRUE(probe.errorString().contains(QLatin1String(c.why))) << c.what << ": " << qPrintable(probe.errorString());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerReadinessProbeTest, ::testing::Values(Kind::Prosody, Kind::Ejabberd),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                             return XmppTestServer::kindName(info.param).toStdString();
                         });

} // namespace

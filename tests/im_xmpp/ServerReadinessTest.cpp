// When a private test server counts as up: not when its port takes connections, but when it
// presents the test certificate, takes a login and its services answer.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcessEnvironment>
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

// The client's session against a scripted server: what a failed login and a quit leave behind.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "FakeXmppServer.h"
#include "im/ImClient.h"
#include "im/xmpp/XmppImClient.h"
#include "im/xmpp/XmppStream.h"
#include "support/TestServerTools.h"

namespace {

const QString kPassword = QStringLiteral("s3cret-pencil");

class XmppImClientSessionTest : public ::testing::Test
{
protected:
    XmppImConfig configFor(quint16 port) const
    {
        XmppImConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = port;
        c.domain = QStringLiteral("exh.test");
        c.reconnectDelayMs = 10;
        return c;
    }

    // Logs in and waits for the completion; the error code (0 = logged in).
    static int login(XmppImClient &client, const std::function<bool()> &serverSide = {})
    {
        std::optional<int> code;
        client.login(QStringLiteral("alice"), kPassword, [&](const QVariantMap &, const ImError &error) {
            code = error.code;
        });
        if (serverSide && !serverSide())
            return -1;
        if (!QTest::qWaitFor([&] { return code.has_value(); }, 5000))
            return -1;
        return *code;
    }

    QTemporaryDir dir;
    FakeXmppServer server;
};

} // namespace

TEST_F(XmppImClientSessionTest, RefusedLoginLeavesNoSessionBehind)
{
    const quint16 port = TestServerTools::freePort();
    XmppImClient client(configFor(port), dir.path());
    EXPECT_NE(login(client), 0);
    // The server comes up afterwards: nothing logs in behind the user's back.
    QTcpServer later;
    ASSERT_TRUE(later.listen(QHostAddress::LocalHost, port));
    EXPECT_FALSE(QTest::qWaitFor([&] { return later.hasPendingConnections(); }, 300));
    EXPECT_FALSE(client.isLoggedIn());
    EXPECT_EQ(client.stream().state(), XmppStream::State::Disconnected);
}

TEST_F(XmppImClientSessionTest, QuitClosesTheStreamAndKeepsTheLogin)
{
    XmppImClient client(configFor(server.port()), dir.path());
    ASSERT_EQ(login(client, [&] { return server.accept() && server.login(kPassword, true); }), 0);
    client.applicationEvent(ImAppEvent::WillTerminate);
    // Stream management is acknowledged and the stream ends: the server need not keep the
    // session waiting for a device that is gone.
    const QByteArray end = server.waitFor("</stream:stream>");
    EXPECT_TRUE(end.contains("<a xmlns=\"urn:xmpp:sm:3\" h=")) << end.constData();
    EXPECT_EQ(client.stream().state(), XmppStream::State::Disconnected);
    EXPECT_FALSE(server.accept(300)) << "no reconnect after a quit";
    EXPECT_EQ(client.loginInfo().value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
}

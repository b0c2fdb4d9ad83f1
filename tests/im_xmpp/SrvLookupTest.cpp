// Without a host the stream asks the domain's _xmpp-client._tcp SRV records where to go: the
// records' own answers (a private DNS responder), the fallback to the domain, and a domain that
// says it has no service.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "FakeXmppServer.h"
#include "im/xmpp/XmppStream.h"
#include "support/DnsResponder.h"

namespace {

// A domain the fallback reaches without the machine's resolver: a name such as "localhost" is
// missing from the hosts file of a minimal system.
const QString kDomain = QStringLiteral("127.0.0.1");

class SrvLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!dns.isListening())
            GTEST_SKIP() << qPrintable(dns.errorString());
    }

    // No host: the domain only (the fake server's port is set, so the fallback to the domain
    // reaches it).
    XmppStreamConfig config(quint16 port) const
    {
        XmppStreamConfig c;
        c.domain = kDomain;
        c.port = port;
        c.nameserver = dns.address();
        c.username = QStringLiteral("alice");
        c.password = QStringLiteral("secret");
        c.reconnectDelayMs = 0;
        return c;
    }

    DnsResponder dns;
    FakeXmppServer server;
};

} // namespace

TEST_F(SrvLookupTest, NoRecordsFallBackToTheDomainItself)
{
    XmppStream stream;
    stream.connectToServer(config(server.port()));
    ASSERT_TRUE(server.accept()) << "the stream did not come to " << qPrintable(kDomain) << ":" << server.port();
    EXPECT_EQ(dns.questions(), QStringList{QStringLiteral("_xmpp-client._tcp.") + kDomain});
    EXPECT_FALSE(server.waitFor("<stream:stream").isEmpty());
}

TEST_F(SrvLookupTest, OnlyARootTargetMeansTheDomainOffersNoService)
{
    dns.addSrv(QStringLiteral("_xmpp-client._tcp.") + kDomain, {0, 0, 0, QStringLiteral(".")});
    XmppStream stream;
    QSignalSpy down(&stream, &XmppStream::disconnected);
    stream.connectToServer(config(server.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !down.isEmpty(); }, 10000));
    EXPECT_EQ(down.first().value(0).toInt(), int(XmppStream::HostNotFound));
    EXPECT_FALSE(server.accept(200)) << "it went to the domain although the domain said no";
    EXPECT_EQ(dns.questions().size(), 1);
}

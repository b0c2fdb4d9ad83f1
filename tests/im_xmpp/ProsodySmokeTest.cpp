/*
 * Starts a private Prosody server with one account and logs a stream in to it over a verified
 * connection setup.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "support/ProsodyServer.h"
#include "im/xmpp/XmppStream.h"

TEST(ProsodySmoke, Starts)
{
    if (!ProsodyServer::isAvailable())
        GTEST_SKIP() << "prosody is not installed";
    ProsodyServer server;
    server.addAccount(QStringLiteral("alice"), QStringLiteral("alice-pw"));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    XmppStream stream;
    XmppStreamConfig c;
    c.host = server.host();
    c.port = server.c2sPort();
    c.domain = server.domain();
    c.username = QStringLiteral("alice");
    c.password = QStringLiteral("alice-pw");
    c.extraCaCertificates = server.caCertificates();
    QSignalSpy up(&stream, &XmppStream::connected);
    QSignalSpy down(&stream, &XmppStream::disconnected);
    stream.connectToServer(c);
    // Waiting for either signal lets a refused login end at once instead of after ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return up.size() || down.size(); }, 10000));
    // A refusal is reported with its code, its text and the server's log.
    if (down.size())
        ADD_FAILURE() << down.first().value(0).toInt() << qPrintable(down.first().value(1).toString()) << qPrintable(server.log());
    // No resource is set above, so this also pins the default one.
    EXPECT_EQ(stream.boundJid(), QStringLiteral("alice@exh.test/phone"));
}

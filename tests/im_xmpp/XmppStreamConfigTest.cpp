/*
 * Checks how connection settings are judged before a stream is opened: which hosts count as
 * loopback, how a server setting splits into host, port and domain, and which files yield CA
 * certificates. The tests share no state and run from small tables of inputs. The two parsing
 * functions are held to one contract: a false return comes with a filled error string.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "im/xmpp/XmppStreamConfig.h"
#include "support/TestServerTools.h"

TEST(XmppStreamConfigTest, OnlyLoopbackHostsCountAsLoopback)
{
    for (const char *host : {"localhost", "LOCALHOST", "127.0.0.1", "127.5.0.9", "::1"})
        EXPECT_TRUE(XmppStreamConfig::isLoopbackHost(QString::fromLatin1(host))) << host;
    // The two names ending in .evil.example only begin like a loopback host, so a prefix match
    // would wrongly take them.
    for (const char *host : {"", "exh.test", "10.0.0.1", "localhost.evil.example", "127.0.0.1.evil.example", "::2"})
        EXPECT_FALSE(XmppStreamConfig::isLoopbackHost(QString::fromLatin1(host))) << host;
}

TEST(XmppStreamConfigTest, ServerSettingTakesOnlyAHostAndAPort)
{
    // The last three fields count only where ok is true. Port 0 in an accepted row means the
    // setting named no port, while a written ":0" is refused. An empty domain falls back to the
    // host, so the first row gives chat.example.com for both.
    const struct
    {
        const char *setting;
        const char *domain;
        bool ok;
        const char *host;
        int port;
        const char *expectedDomain;
    } cases[] = {
        {"xmpp://chat.example.com", "", true, "chat.example.com", 0, "chat.example.com"},
        {"xmpp://10.0.0.5:5223", "fair.example", true, "10.0.0.5", 5223, "fair.example"},
        {" xmpp://127.0.0.1:5222/ ", "exh.test", true, "127.0.0.1", 5222, "exh.test"},
        {"xmpp://[::1]:5222", "exh.test", true, "::1", 5222, "exh.test"},
        {"https://chat.example.com", "", false, "", 0, ""},
        {"chat.example.com:5222", "", false, "", 0, ""},
        {"xmpp://user:pw@chat.example.com", "", false, "", 0, ""},
        {"xmpp://chat.example.com/path", "", false, "", 0, ""},
        {"xmpp://chat.example.com:0", "", false, "", 0, ""},
        {"xmpp://chat.example.com:99999", "", false, "", 0, ""},
        {"xmpp://", "", false, "", 0, ""},
    };
    for (const auto &c : cases) {
        XmppStreamConfig config;
        QString error;
        const bool ok = XmppStreamConfig::fromServerSetting(QString::fromLatin1(c.setting), QString::fromLatin1(c.domain),
                                                            &config, &error);
        EXPECT_EQ(ok, c.ok) << c.setting;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.setting;
        if (!ok)
            continue;
        EXPECT_EQ(config.host, QString::fromLatin1(c.host)) << c.setting;
        EXPECT_EQ(config.port, c.port) << c.setting;
        EXPECT_EQ(config.domain, QString::fromLatin1(c.expectedDomain)) << c.setting;
    }
}

TEST(XmppStreamConfigTest, CaFileMustHoldACertificate)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(TestServerTools::makeCertificates(dir.path(), QStringLiteral("exh.test"), &error)) << qPrintable(error);
    QFile garbage(dir.filePath(QStringLiteral("garbage.pem")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
    // Closing flushes the buffered bytes, so loadCaFile finds the whole text on disk.
    garbage.close();

    QList<QSslCertificate> certificates;
    EXPECT_TRUE(XmppStreamConfig::loadCaFile(dir.filePath(QStringLiteral("ca.crt")), &certificates, &error));
    ASSERT_EQ(certificates.size(), 1);
    EXPECT_EQ(certificates.first().subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("Exh Test CA")});
    // Three ways to hold no certificate: no file at all, certificate markers around a broken body,
    // and the server.key made next to the CA.
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.pem")), garbage.fileName(),
                               dir.filePath(QStringLiteral("server.key"))}) {
        QList<QSslCertificate> none;
        error.clear();
        EXPECT_FALSE(XmppStreamConfig::loadCaFile(bad, &none, &error)) << qPrintable(bad);
        EXPECT_TRUE(none.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

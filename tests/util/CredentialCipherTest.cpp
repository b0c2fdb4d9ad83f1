// The credential and QR-payload cipher, percent-encoding and digests.
#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "core/util/StringDigest.h"
#include "core/util/UrlEncodeAndDecodeUtilBsn.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// The openssl command-line tool as an independent oracle for AES-128-CBC + Base64.
QString opensslEncrypt(const QByteArray &plain)
{
    // Key and vector go to openssl as hex text, and -A keeps the Base64 on one line, as longer
    // output would otherwise be wrapped and no longer compare equal.
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"),
             QString::fromLatin1(AppConfig::cipherKey().toHex()), QStringLiteral("-iv"),
             QString::fromLatin1(AppConfig::cipherIv().toHex()), QStringLiteral("-base64"), QStringLiteral("-A")});
    p.write(plain);
    // openssl reads its input to the end before it finishes, so the write channel must be closed
    // before the wait.
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(CredentialCipherTest, MatchesTheOpensslToolThenPercentEncodes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl tool not installed";
    // The lengths matter for the padding: 11 bytes fit in one 16-byte block, 17 need a second, and
    // exactly 16 still gain a whole block of padding, giving 32 bytes of cipher text.
    const QString texts[] = {QStringLiteral("13800000000"), QStringLiteral("13800000000123456"),
                             QStringLiteral("action=3&userid=1024&id=77"), QStringLiteral("张三 & = 展会"),
                             QStringLiteral("exactly16bytes!!")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString base64 = opensslEncrypt(text.toUtf8());
        // An empty result means the tool itself failed, since even the shortest text here gives
        // one block.
        ASSERT_FALSE(base64.isEmpty());
        // Base64 may contain "+", "/" and "=", so the expected text is the tool's output with
        // those escaped, for example "=" as "%3D".
        EXPECT_EQ(CredentialCipher::encrypt(text), UrlEncodeAndDecodeUtilBsn::encodeString(base64));
        EXPECT_EQ(CredentialCipher::decrypt(CredentialCipher::encrypt(text)), text);
    }
}

// The provisioning helper must print what the login sends as "p.str2" (name then password),
// with the key and vector from the environment or from the build's cache.
TEST(CredentialCipherTest, ChatPasswordScriptPrintsTheLoginsCipherText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl tool not installed";
    // Each case picks where the script must find the key and vector, and the login and password it
    // is given.
    struct Case
    {
        const char *name;
        bool keysInEnvironment;
        QString login, password;
    };
    const Case cases[] = {
        {"from the environment", true, QStringLiteral("13800000000"), QStringLiteral("123456")},
        {"from the build", false, QStringLiteral("13900000000"), QStringLiteral("p@ss word+/=")},
        {"non-ASCII password", true, QStringLiteral("13800000000"), QStringLiteral("展会2024")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Values inherited from the developer's shell are dropped first. Otherwise the "from the
        // build" case could pass without reading the build's cache.
        env.remove(QStringLiteral("EXH_CIPHER_KEY"));
        env.remove(QStringLiteral("EXH_CIPHER_IV"));
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(EXH_BINARY_DIR));
        if (c.keysInEnvironment) {
            env.insert(QStringLiteral("EXH_CIPHER_KEY"), QString::fromLatin1(AppConfig::cipherKey().toHex()));
            env.insert(QStringLiteral("EXH_CIPHER_IV"), QString::fromLatin1(AppConfig::cipherIv().toHex()));
            // This replaces the real build directory set above, so the script cannot fall back on
            // the cache when it should be using the environment.
            env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral("/nonexistent"));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        // The arguments are passed as a list, so the space in "p@ss word+/=" stays inside one
        // argument without quoting.
        p.start(QStringLiteral("bash"), {QStringLiteral(EXH_SOURCE_DIR "/scripts/chat_password.sh"), c.login, c.password});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Login and password are joined with no separator before encryption. The script's output
        // is trimmed because a trailing line break is not part of the cipher text.
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), CredentialCipher::encrypt(c.login + c.password));
    }
}

TEST(CredentialCipherTest, EmptyTextIsOneBlockEndingInTwoEscapedEquals)
{
    // Padding turns no bytes into one 16-byte block. Base64 writes 16 bytes as 24 characters, the
    // last two being "=", which percent-encoding then turns into "%3D%3D".
    const QString e = CredentialCipher::encrypt(QString());
    EXPECT_TRUE(e.endsWith(QStringLiteral("%3D%3D")));
    EXPECT_EQ(UrlEncodeAndDecodeUtilBsn::decodeString(e)->size(), 24);
    // The key and vector are fixed, so equal texts give equal cipher texts. The comparisons with
    // openssl and with the script depend on this.
    EXPECT_EQ(CredentialCipher::encrypt(QStringLiteral("zhang")), CredentialCipher::encrypt(QStringLiteral("zhang")));
}

TEST(CredentialCipherTest, TextsThatAreNotOursDecodeToNothing)
{
    // 32 bytes are two whole blocks, so the length is acceptable and the refusal has to come from
    // the padding. The formula makes the same bytes on every run.
    QByteArray randomBlocks(32, '\0');
    for (int i = 0; i < randomBlocks.size(); ++i)
        randomBlocks[i] = static_cast<char>(i * 37 + 11);
    const QString cases[] = {
        QStringLiteral("http://www.example.com/page?x=1"),
        QString(),
        QString::fromLatin1(randomBlocks.toBase64()),        // right length, wrong padding
        QStringLiteral("QUJD"),                               // Base64 of 3 bytes: no whole block
        QStringLiteral("%E4%B8"),                             // escapes ending inside a character
        QStringLiteral("abc%2"),                              // broken escape
        QStringLiteral("展会"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        // The result is an optional, which keeps "not ours" apart from a cipher text that holds an
        // empty text.
        EXPECT_FALSE(CredentialCipher::decrypt(text).has_value());
    }
}

TEST(UrlEncodingTest, EncodesAllButUnreservedAndDecodesStrictly)
{
    EXPECT_EQ(UrlEncodeAndDecodeUtilBsn::encodeString(QStringLiteral("a+b/c=d")), QStringLiteral("a%2Bb%2Fc%3Dd"));
    EXPECT_EQ(UrlEncodeAndDecodeUtilBsn::encodeString(QStringLiteral("!*'();:@&=+$,/?%#[] ~-._")),
              QStringLiteral("%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20~-._"));
    EXPECT_EQ(UrlEncodeAndDecodeUtilBsn::encodeString(QStringLiteral("展")), QStringLiteral("%E5%B1%95"));

    // "+" stays "+" and is not read as a space as in form encoding. Base64 uses "+" as a digit, so
    // turning it into a space would damage a cipher text.
    EXPECT_EQ(UrlEncodeAndDecodeUtilBsn::decodeString(QStringLiteral("a%20b+c")), QStringLiteral("a b+c"));
    EXPECT_EQ(UrlEncodeAndDecodeUtilBsn::decodeString(QStringLiteral("%E5%B1%95")), QStringLiteral("展"));
    // These are the first two of the three bytes of "展". An incomplete character makes the whole
    // text fail instead of giving a replacement character.
    EXPECT_FALSE(UrlEncodeAndDecodeUtilBsn::decodeString(QStringLiteral("%E5%B1")).has_value());
    EXPECT_FALSE(UrlEncodeAndDecodeUtilBsn::decodeString(QStringLiteral("%G1")).has_value());
}

TEST(StringDigestTest, PublishedDigestsOverUtf8Bytes)
{
    EXPECT_EQ(md5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(sha1(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // Chinese text is digested over all of its UTF-8 bytes.
    EXPECT_EQ(md5(QStringLiteral("中")), QStringLiteral("aed1dfbc31703955e64806b799b67645"));
    // Two characters, six bytes in UTF-8; a digest over UTF-16 units or over a cut length would
    // differ.
    EXPECT_EQ(sha1(QStringLiteral("展会")), QStringLiteral("722c2ef4e47a13528a225c299d30fd5c617da40c"));
}

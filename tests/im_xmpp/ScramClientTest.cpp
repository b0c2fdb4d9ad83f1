/*
 * Feeds ScramClient fixed server messages without a network, calling first(), final() and verify()
 * in the order of a login. It covers complete exchanges, server messages that must be refused, and
 * the escaping of user names.
 */
#include <gtest/gtest.h>

#include "im/xmpp/ScramClient.h"

// The published exchanges for user "user", password "pencil".
TEST(ScramClientTest, KnownExchanges)
{
    const struct
    {
        QCryptographicHash::Algorithm algorithm;
        QByteArray nonce, serverFirst, clientFinal, serverFinal;
    } vectors[] = {
        {QCryptographicHash::Sha1, "fyko+d2lbbFgONRv9qkxdawL",
         "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096",
         "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=",
         "v=rmF9pqV8S7suAoZWja4dJRkFsKQ="},
        {QCryptographicHash::Sha256, "rOprNGfwEbeRWgbNEkqO",
         "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
         "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,"
         "p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=",
         "v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="},
    };
    for (const auto &v : vectors) {
        // The nonce is passed in rather than drawn at random, so the output can be compared byte
        // for byte.
        ScramClient scram(v.algorithm, QStringLiteral("user"), QStringLiteral("pencil"), v.nonce);
        EXPECT_EQ(scram.first(), "n,,n=user,r=" + v.nonce);
        EXPECT_EQ(scram.final(v.serverFirst), v.clientFinal);
        EXPECT_TRUE(scram.verify(v.serverFinal));
        // Differs from the SHA-1 signature above only in the character before the final =, so a
        // near match must fail too.
        EXPECT_FALSE(scram.verify("v=rmF9pqV8S7suAoZWja4dJRkFsKA="));
        EXPECT_FALSE(scram.verify("e=other-error"));
    }
}

TEST(ScramClientTest, RefusesServerMessagesThatCannotBeTrusted)
{
    const struct
    {
        const char *what;
        QByteArray serverFirst;
    } cases[] = {
        {"nonce not ours", "r=somebodyelse123,s=QSXCR+Q6sek8bf92,i=4096"},
        {"nonce not extended", "r=abc,s=QSXCR+Q6sek8bf92,i=4096"},
        {"no salt", "r=abcdef,i=4096"},
        {"zero iterations", "r=abcdef,s=QSXCR+Q6sek8bf92,i=0"},
        {"endless iterations", "r=abcdef,s=QSXCR+Q6sek8bf92,i=999999999"},
        {"mandatory extension", "m=ext,r=abcdef,s=QSXCR+Q6sek8bf92,i=4096"},
    };
    for (const auto &c : cases) {
        // The client's nonce is abc. The cases after the first two extend it correctly to abcdef,
        // so the refusal must come from the defect they name.
        ScramClient scram(QCryptographicHash::Sha1, QStringLiteral("user"), QStringLiteral("pencil"), "abc");
        EXPECT_TRUE(scram.final(c.serverFirst).isEmpty()) << c.what;
        // After a refused challenge, even a signature that is right for another exchange of this
        // user must not verify.
        EXPECT_FALSE(scram.verify("v=rmF9pqV8S7suAoZWja4dJRkFsKQ=")) << c.what;
    }
}

TEST(ScramClientTest, EscapesSeparatorsInTheUserName)
{
    ScramClient scram(QCryptographicHash::Sha1, QStringLiteral("a,b=c"), QStringLiteral("x"), "n1");
    // Comma and equals sign delimit SCRAM attributes, so inside the name they become =2C and =3D.
    EXPECT_EQ(scram.first(), "n,,n=a=2Cb=3Dc,r=n1");
}

/*
 * Checks that a QR payload survives the trip from ids to code and back. The first tests work on
 * strings: ids become a plain text of key=value pairs, that text is encrypted behind an address
 * prefix, and reading it back gives the same pairs, or nothing for a foreign text. The last two
 * load the QR code screen and decode the picture it drew, so payload, drawing and reader have to
 * agree.
 */
#include <QImage>

#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "shell/me/KIVMyQRCodeViewController.h"
#include "core/util/QrCodeReader.h"
#include "core/util/QrPayload.h"

#include <gtest/gtest.h>

// A userId of 0 counts as absent and its field is left out, while a negative one is kept: (3, -5,
// -77) gives action=3&userid=-5&id=-77.
TEST(QrPayload, PlainTextLeavesUserIdOutWhenZero)
{
    struct Case { int action, userId, id; const char *plain; };
    const Case cases[] = {
        {2, 0, 15, "action=2&id=15"},
        {3, 1024, 77, "action=3&userid=1024&id=77"},
        {3, -5, -77, "action=3&userid=-5&id=-77"},
        {5, 0, 9, "action=5&id=9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QrPayload::plainText(c.action, c.userId, c.id), QLatin1String(c.plain));
}

TEST(QrPayload, CodesReadBackToTheirPairs)
{
    const QString person = QrPayload::codeText(3, 1024, 77);
    ASSERT_TRUE(person.startsWith(AppConfig::baseUrl() + QStringLiteral("r?")));
    EXPECT_EQ(QrPayload::readPlain(person), QStringLiteral("action=3&userid=1024&id=77"));

    // Ticket codes put the question mark directly after the base address, person codes put "r?"
    // there; readPlain has to accept both forms.
    const QString ticket = QrPayload::ticketCodeText(9);
    ASSERT_TRUE(ticket.startsWith(AppConfig::baseUrl() + QStringLiteral("?")));
    ASSERT_FALSE(ticket.startsWith(AppConfig::baseUrl() + QStringLiteral("r?")));
    // value_or turns a failed read into an empty text, so a bad ticket shows up as failed
    // comparisons, not as access to an empty optional.
    const auto fields = QrPayload::fields(QrPayload::readPlain(ticket).value_or(QString()));
    EXPECT_EQ(fields.value(QStringLiteral("action")), QStringLiteral("5"));
    EXPECT_EQ(fields.value(QStringLiteral("id")), QStringLiteral("9"));
    EXPECT_FALSE(fields.contains(QStringLiteral("userid")));
}

TEST(QrPayload, TextsThatAreNoPayloadReadAsNone)
{
    // A question mark alone makes no payload, and neither does the encryption of an empty text:
    // both give nullopt, not an empty string.
    for (const QString &text : {QStringLiteral("https://example.com/a?b=c"), QString(), QStringLiteral("?"),
                                QStringLiteral("aGYesI6ee89ugJPpBWNnDMK="), CredentialCipher::encrypt(QString())})
        EXPECT_FALSE(QrPayload::readPlain(text).has_value()) << text.toStdString();
}

TEST(QrPayload, FieldsSplitAtAmpersandAndEquals)
{
    // A second equals sign ends the value, so id=5=6 yields 5. A repeated key keeps its last
    // value, here action 3, and a part without an equals sign adds no key.
    const auto fields = QrPayload::fields(QStringLiteral("id=5=6&novalue&action=2&action=3&=x"));
    EXPECT_EQ(fields.value(QStringLiteral("id")), QStringLiteral("5"));
    EXPECT_EQ(fields.value(QStringLiteral("action")), QStringLiteral("3"));
    EXPECT_FALSE(fields.contains(QStringLiteral("novalue")));
}

TEST(QrPayload, CheckedIntAcceptsOnlyWholeThirtyTwoBitNumbers)
{
    struct Case { const char *text; std::optional<int> value; };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied. One step past the upper end must give nullopt, not a wrapped number.
    const Case cases[] = {
        {"9", 9}, {"-77", -77}, {"+3", 3}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"12abc", std::nullopt},
        {" 12", std::nullopt}, {"1/../x", std::nullopt}, {"0x10", std::nullopt}, {"1e3", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QrPayload::checkedInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(MyQRCode, DrawnCodeDecodesToThePersonPayload)
{
    PhoneScreen::setSize(320, 568);
    KIVMyQRCodeViewController screen;
    screen.actionId = 3;
    screen.userId = 1024;
    screen.lId = 77;
    screen.myTitle = QStringLiteral("我的二维码");
    screen.tipTitle = QStringLiteral("扫描二维码，互相交换名片");
    // The ids and titles are set first because the code is drawn from them when the view loads.
    screen.loadViewIfNeeded();

    EXPECT_EQ(screen.title(), QStringLiteral("我的二维码"));
    EXPECT_EQ(screen.cardView()->geometry(), QRect(20, 60, 280, 380));
    EXPECT_EQ(screen.codeView()->geometry(), QRect(20, 20, 240, 240));
    EXPECT_LE(screen.codeImage().width(), 240);
    EXPECT_GT(screen.codeImage().width(), 200);

    // What a reader finds in the picture on screen, not what the screen says it drew.
    const QStringList texts = QrCodeReader::decode(screen.codeView()->grab().toImage());
    ASSERT_EQ(texts.size(), 1);
    const QString expectedPrefix = AppConfig::baseUrl() + QStringLiteral("r?");
    ASSERT_TRUE(texts.first().startsWith(expectedPrefix));
    // Comparing encrypted texts works only because encrypting the same plain text gives the same
    // result each time.
    EXPECT_EQ(texts.first().mid(expectedPrefix.size()), CredentialCipher::encrypt(QStringLiteral("action=3&userid=1024&id=77")));
    EXPECT_EQ(CredentialCipher::decrypt(texts.first().mid(expectedPrefix.size())), QStringLiteral("action=3&userid=1024&id=77"));
}

TEST(MyQRCode, ExhibitorCodeCarriesNoUserId)
{
    KIVMyQRCodeViewController screen;
    screen.actionId = 2;
    screen.lId = 15;
    screen.loadViewIfNeeded();
    const QStringList texts = QrCodeReader::decode(screen.codeImage());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(QrPayload::readPlain(texts.first()), QStringLiteral("action=2&id=15"));
}

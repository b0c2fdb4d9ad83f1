// What a scanned text opens, decided without widgets, for well-formed and hostile payloads.
#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "core/util/QrPayload.h"
#include "shell/me/QrScanRoute.h"

#include <gtest/gtest.h>

// With mode 0 the action picks the route, with mode 1 only a userid matters, and mode 2 opens
// nothing. An unknown action gives Nothing, while a known action with an unusable or absent number
// gives Reject.
TEST(QrScanRoute, EachTextGoesWhereItsPayloadSays)
{
    using K = QrScanRoute;
    const QString code = AppConfig::baseUrl() + QStringLiteral("r?");
    const struct
    {
        const char *what;
        QString text;
        int mode;
        QrScanRoute::Kind kind;
        // Stays 0 where the route does not use the payload's id: in check-in mode action=2&id=5
        // yields ResumeScan with id 0.
        int id;
        int userId;
    } cases[] = {
        {"exhibitor", code + CredentialCipher::encrypt("action=2&id=5"), 0, K::Exhibitor, 5, 0},
        {"person", code + CredentialCipher::encrypt("action=3&userid=1001&id=0"), 0, K::PersonCard, 0, 1001},
        {"ticket", QrPayload::ticketCodeText(77), 0, K::VerifyTicket, 77, 0},
        {"check-in of a person", code + CredentialCipher::encrypt("action=3&userid=1001&id=0"), 1, K::VerifyCheckin, 0, 1001},
        {"check-in without a person", code + CredentialCipher::encrypt("action=2&id=5"), 1, K::ResumeScan, 0, 0},
        {"other mode", code + CredentialCipher::encrypt("action=2&id=5"), 2, K::Nothing, 0, 0},
        {"unknown action", code + CredentialCipher::encrypt("action=9&id=5"), 0, K::Nothing, 0, 0},
        {"id past 32 bits", code + CredentialCipher::encrypt("action=2&id=99999999999"), 0, K::Reject, 0, 0},
        {"id with a path", code + CredentialCipher::encrypt("action=2&id=5/../x"), 0, K::Reject, 0, 0},
        {"point card without exhibitor", code + CredentialCipher::encrypt("action=6&act_id=3"), 0, K::Reject, 0, 0},
        {"web address", QStringLiteral(" https://example.com/a?b=1 "), 0, K::WebPage, 0, 0},
        {"local file", QStringLiteral("file:///etc/passwd"), 0, K::Reject, 0, 0},
        {"script", QStringLiteral("javascript:alert(1)"), 0, K::Reject, 0, 0},
        {"address without host", QStringLiteral("http:///x"), 0, K::Reject, 0, 0},
        {"garbage", QStringLiteral("%%%?%zz"), 0, K::Reject, 0, 0},
    };
    for (const auto &c : cases) {
        // Names the failing row in the output, since the expectations below are shared by all
        // rows.
        SCOPED_TRACE(c.what);
        // The 42 is passed for every row but shows only in a check-in's form, which the next test
        // looks at.
        const QrScanRoute route = QrScanRoute::forText(c.text, c.mode, 42);
        EXPECT_EQ(route.kind, c.kind);
        EXPECT_EQ(route.id, c.id);
        EXPECT_EQ(route.userId, c.userId);
    }
}

TEST(QrScanRoute, FormsAndAddressesCarryOnlyCheckedNumbers)
{
    const QrScanRoute checkin = QrScanRoute::forPayload({{"userid", "+12"}}, 1, 42);
    // The number is parsed and written anew, so "+12" is sent as "12". The caller's 42 becomes
    // p.id1, and no action field is needed in this mode.
    EXPECT_EQ(checkin.form, (QVariantMap{{"p.id", "12"}, {"p.id1", "42"}}));

    // act_id becomes p.id1 and ee_id becomes p.id2; a negative id is a valid number and keeps its
    // sign.
    const QrScanRoute points = QrScanRoute::forPayload({{"action", "6"}, {"act_id", "3"}, {"ee_id", "-4"}}, 0, 0);
    ASSERT_EQ(points.kind, QrScanRoute::WebPage);
    EXPECT_EQ(points.title, QStringLiteral("抽奖活动"));
    EXPECT_EQ(points.url, AppConfig::baseUrl() + QStringLiteral("app/collectPointCard?p.id1=3&p.id2=-4"));

    // Spaces around an address are tolerated, as the web address row above shows, but one inside
    // it is not.
    const QrScanRoute web = QrScanRoute::forText(QStringLiteral("https://example.com/a b"), 0, 0);
    EXPECT_EQ(web.kind, QrScanRoute::Reject); // a space is no part of a strict address
}

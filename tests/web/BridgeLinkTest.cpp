#include "services/web/BridgeLink.h"

#include <gtest/gtest.h>

#include <optional>

TEST(BridgeLink, ActionLinksReadAsWritten)
{
    struct Case
    {
        const char *link;
        std::optional<int> action; // none: the link does nothing at all
        std::optional<int> id1;
        std::optional<int> opt;
    };
    const Case cases[] = {
        {"protocol://gotoPage:action=1&p.id1=25", 1, 25, std::nullopt},
        {"protocol://gotoPage:action=1&p.id1=5001&p.opt=2", 1, 5001, 2},
        {"protocol://gotoPage:action=3&p.opt=1&p.id1=12", 3, 12, 1},
        // The scheme arrives lower-cased from the browser; the rest as written.
        {"PROTOCOL://gotoPage:action=2", 2, std::nullopt, std::nullopt},
        // Parameters are the text after the last ":".
        {"protocol://gotoPage:x:action=3&p.id1=7", 3, 7, std::nullopt},
        {"protocol://gotoPage", 0, std::nullopt, std::nullopt},
        {"protocol://gotoPage:action=9", 9, std::nullopt, std::nullopt},
        // A pair without "=" is its own key and value: "action" reads as 0.
        {"protocol://gotoPage:action", 0, std::nullopt, std::nullopt},
        // Key the first piece, value the last; a later pair wins.
        {"protocol://gotoPage:action=x=1&p.id1=3&p.id1=4", 1, 4, std::nullopt},
        // Leading digits after an optional sign; none read as 0.
        {"protocol://gotoPage:action=1abc&p.id1=-12px&p.opt=abc", 1, -12, 0},
        {"protocol://gotoPage:action=1&p.id1=2147483647", 1, 2147483647, std::nullopt},
        // A number beyond 32 bits voids the whole link.
        {"protocol://gotoPage:action=1&p.id1=2147483648", std::nullopt, std::nullopt, std::nullopt},
        {"protocol://gotoPage:action=99999999999", std::nullopt, std::nullopt, std::nullopt},
        // Not action links.
        {"protocol://wvheight:350", std::nullopt, std::nullopt, std::nullopt},
        {"protocol://gotopage:action=1", std::nullopt, std::nullopt, std::nullopt},
        {"http://host/gotoPage:action=1", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto parsed = BridgeLink::parseAction(QString::fromLatin1(c.link));
        ASSERT_EQ(parsed.has_value(), c.action.has_value()) << c.link;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->action, *c.action) << c.link;
        EXPECT_EQ(parsed->id1, c.id1) << c.link;
        EXPECT_EQ(parsed->opt, c.opt) << c.link;
    }
}

TEST(BridgeLink, HeightReportsAndTheBridgeScheme)
{
    EXPECT_EQ(BridgeLink::parseHeight(QStringLiteral("protocol://wvheight:1280")), 1280.0);
    EXPECT_EQ(BridgeLink::parseHeight(QStringLiteral("protocol://wvheight:350.5")), 350.5);
    EXPECT_EQ(BridgeLink::parseHeight(QStringLiteral("protocol://wvheight:abc")), 0.0);
    EXPECT_FALSE(BridgeLink::parseHeight(QStringLiteral("protocol://gotoPage:action=1")));

    EXPECT_TRUE(BridgeLink::isBridgeScheme(QStringLiteral("protocol:anything")));
    EXPECT_TRUE(BridgeLink::isBridgeScheme(QStringLiteral("Protocol://gotoPage")));
    EXPECT_FALSE(BridgeLink::isBridgeScheme(QStringLiteral("http://protocol:80/")));
}

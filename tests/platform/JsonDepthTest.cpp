/*
 * Runs a table of JSON texts through the depth check, around its limit and with brackets inside
 * strings.
 */
#include "platform/JsonDepth.h"

#include <gtest/gtest.h>

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    const struct
    {
        const char *what;
        QByteArray text;
        bool within;
    } cases[] = {
        {"flat object", R"({"a":1,"b":"x"})", true},
        {"at the limit", nested(kMaxJsonDepth), true},
        {"one past the limit", nested(kMaxJsonDepth + 1), false},
        {"brackets in a string", "{\"a\":\"" + QByteArray(200, '[') + "\"}", true},
        {"escaped quote keeps the string open", "[\"\\\"" + QByteArray(200, '{') + "\"]", true},
        {"escaped backslash closes it", "[\"\\\\\"" + nested(kMaxJsonDepth + 1) + "]", false},
        {"siblings do not add up", QByteArray("[") + nested(40) + "," + nested(40) + "]", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jsonWithinDepth(c.text), c.within) << c.what;
}

// Messages as other users' clients write them: numbers of any size read without fault.
#include "im/local/ImJson.h"

#include <gtest/gtest.h>

// Feeds JSON text through parseObject and toMessage and checks that unusable numbers cost only
// their own field, not the message. Nesting that goes too deep is refused as a whole and gives an
// empty object.
TEST(ImJson, NumbersOutOfRangeReadAsZero)
{
    // 9223372036854775808 is one more than the largest qint64 and gives 0, while its negative is
    // exactly the smallest and is kept. A fraction is cut off, so 2.9 gives 2; a string or an
    // array counts as no number.
    const struct
    {
        const char *json;
        qint64 timestamp;
        qint64 fileLength;
    } cases[] = {
        {R"({"timestamp":1765843200123,"bodies":[{"type":2,"fileLength":1048576}]})", 1765843200123, 1048576},
        {R"({"timestamp":1e300,"bodies":[{"type":2,"fileLength":-1e300}]})", 0, 0},
        {R"({"timestamp":9223372036854775808,"bodies":[{"type":2,"fileLength":-1e19}]})", 0, 0},
        {R"({"timestamp":-9223372036854775808,"bodies":[{"type":2,"fileLength":2.9}]})",
         std::numeric_limits<qint64>::min(), 2},
        {R"({"timestamp":"1765843200123","bodies":[{"type":2,"fileLength":[1]}]})", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const ImMessage m = ImJson::toMessage(ImJson::parseObject(c.json));
        EXPECT_EQ(m.timestamp, c.timestamp);
        ASSERT_EQ(m.bodies.size(), 1);
        EXPECT_EQ(m.bodies.first().fileLength, c.fileLength);
    }
}

TEST(ImJson, DeeplyNestedExtensionsAreRefused)
{
    QByteArray deep = R"({"id":"m1","ext":{"userInfo":)";
    // The brackets balance, so the depth is the only reason to refuse this text.
    deep += QByteArray(200, '[') + QByteArray(200, ']') + "}}";
    EXPECT_TRUE(ImJson::parseObject(deep).isEmpty());
    EXPECT_EQ(ImJson::parseObject(R"({"id":"m1","ext":{"userInfo":{"nick":"a"}}})").value("id").toString(), "m1");
}

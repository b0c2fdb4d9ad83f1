// The converters read reply bodies straight into records where the stream reader can; what
// they give must be what the parsed tree gives, for every body.
#include <QFile>

#include <gtest/gtest.h>

#include "ConvertBothWays.h"
#include "core/model/UtilBsn.h"
#include "samplebackend/SampleBackend.h"

namespace {

// Completes a short name such as getMyInfo with the suffix the converter table uses. An unknown
// name fails the test but still returns the first converter, so the reference stays valid and the
// remaining cases run.
const UtilBsn::Converter &converterNamed(const char *shortName)
{
    const QByteArray name = QByteArray(shortName) + "WithResponseObject";
    for (const UtilBsn::Converter &c : UtilBsn::converters()) {
        if (name == c.name)
            return c;
    }
    ADD_FAILURE() << "no converter " << shortName;
    return UtilBsn::converters().front();
}

// Returns the raw bytes, because the stream reader works on the body itself. A file that cannot be
// opened gives an empty body, which callers have to check for.
QByteArray fixtureBody(const QString &converterName)
{
    QFile file(SampleBackend::defaultFixturesDir() + QStringLiteral("/replies/") + converterName
               + QStringLiteral(".json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stream demands that the reader handled the body, Tree that it declined. Either demands neither
// and leaves just the comparison of the two results.
enum class Path { Stream, Tree, Either };

struct StreamCase
{
    const char *label;
    const char *converter;
    QByteArray body;
    Path path; // the path the body must take
};

// Puts the data between the other envelope members, so the reader has to pass code and desc before
// it and ts after it.
QByteArray reply(const QByteArray &data)
{
    return R"({"code":0,"desc":"","data":)" + data + R"(,"ts":1765843200000})";
}

// Gives empty arrays inside one another. In the cases two objects surround them, the envelope and
// the data, so 62 brackets make 64 levels, the cap, and 63 make 65.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The first block must be read by the stream, the second left to the parser. Several values sit on
// a border: 2147483648 is one past the largest int, and 9007199254740993 is 2^53 + 1, which a
// double cannot hold. The text with a raw NUL byte passes its length of 18, since a QByteArray
// built from a plain C string would end at the NUL. When the reader learns to handle a body of the
// second block, its row has to change path.
const StreamCase kCases[] = {
    // Values of every kind and wrong kind, read the same on both paths.
    {"escapes and surrogate pairs", "getMyInfo",
     reply(R"({"realname":"a\"b\\c\/d\b\f\n\r\t\u00e9\u00C9\ud83d\ude00","memo":"x\u0000y"})"), Path::Stream},
    {"raw UTF-8 and control characters", "getMyInfo",
     reply("{\"realname\":\"\xe7\x8e\x8b\xf0\x9f\x98\x80\xef\xbf\xbe\",\"memo\":\"tab\there\"}"), Path::Stream},
    {"empty and null texts", "getMyInfo", reply(R"({"realname":"","email":null,"memo":" "})"), Path::Stream},
    {"numbers for texts", "getMyInfo",
     reply(R"({"realname":31.19,"memo":1e21,"tel":2155550100,"fax":-0.0,"web":true,"org":9007199254740993})"),
     Path::Stream},
    {"texts for numbers", "searchExhibition",
     reply(R"({"total":" 42 ","ts":"4.7","list":[{"id":"abc","startdate":"1766016000000","status":"1e3"}]})"),
     Path::Stream},
    {"numbers out of an int", "searchExhibition",
     reply(R"({"total":9223372036854775808,"ts":-9223372036854775808,"list":[{"id":2147483648,"status":-2147483649,"del":1.9,"startdate":1e2,"enddate":-1.5e300}]})"),
     Path::Stream},
    {"containers and booleans for plain fields", "searchExhibition",
     reply(R"({"total":{"a":1},"ts":[1],"list":[{"id":true,"name":{},"pic":[],"status":false}]})"), Path::Stream},
    {"rows of every kind", "getListContacts", reply(R"([1,"x",null,true,{},[],{"id":3}])"), Path::Stream},
    {"record as JSON text", "getListContacts",
     reply(R"([{"id":1,"usercard":"{\"id\":5,\"name\":\"\\u738b\"}"},{"usercard":" \t{\"id\":6} "},)"
           R"({"usercard":"not json"},{"usercard":""},{"usercard":"[1]"},{"usercard":5},{"usercard":null}])"),
     Path::Stream},
    {"data as JSON text", "searchExhibition", reply(R"("{\"total\":3,\"list\":[{\"id\":1}]}")"), Path::Stream},
    {"data as text that is no object", "searchExhibition", reply(R"("[1]")"), Path::Stream},
    {"values kept as received", "getListBillboard",
     reply(R"([{"id":1,"o":{"b":1,"a":[1.0,2,"x",null],"a":{"dup":true}}},{"id":2,"o":[3]},{"id":3,"o":"s"},)"
           R"({"id":4,"o":9007199254740993},{"id":5,"o":null},{"id":6,"o":-0.0}])"),
     Path::Stream},
    {"array values", "getExhibition", reply(R"({"btns":[1,"2",{"x":1}],"carousel":[1]})"), Path::Stream},
    {"array value of the wrong kind", "getExhibition", reply(R"({"btns":"[1]"})"), Path::Stream},
    {"nested record lists", "getContactsEx",
     reply(R"({"dlist":[{"id":1,"usercard":{"id":2,"mobile":"138"}}],"group":{},"plist":[null],"org_id":"88"})"),
     Path::Stream},
    {"repeated keys nobody reads", "getMyInfo", reply(R"({"x":1,"x":2,"id":3})"), Path::Stream},
    {"unsorted keys and white space", "getMyInfo",
     QByteArray("\r\n {\"data\" : {\"web\":\"w\" , \"id\" : 7, \"address\":\"a\"} , \"code\":0}\t\n"), Path::Stream},
    {"no data", "searchExhibition", R"({"code":1,"desc":"fail"})", Path::Stream},
    {"null data, each shape", "getListForumType", reply("null"), Path::Stream},
    {"object for an array", "getListForumType", reply("{}"), Path::Stream},
    {"number for a record", "getMyInfo", reply("5"), Path::Stream},
    {"nesting at the cap", "getMyInfo", reply(R"({"x":)" + nested(62) + "}"), Path::Stream},

    // What the stream reader leaves to the parser.
    {"repeated key of a field", "getMyInfo", reply(R"({"id":1,"id":2})"), Path::Tree},
    {"repeated key, last null", "getMyInfo", reply(R"({"id":1,"id":null})"), Path::Tree},
    {"repeated data", "getMyInfo", R"({"data":{"id":1},"data":{"id":2}})", Path::Tree},
    {"escaped key", "getMyInfo", reply(R"({"\u0069d":5})"), Path::Tree},
    {"lone high surrogate", "getMyInfo", reply(R"({"realname":"\ud800x"})"), Path::Tree},
    {"lone low surrogate in a skipped member", "getMyInfo", reply(R"({"zz":"\udc00"})"), Path::Tree},
    {"overlong UTF-8", "getMyInfo", reply("{\"realname\":\"\xc0\x80\"}"), Path::Tree},
    {"UTF-8 surrogate", "getMyInfo", reply("{\"zz\":\"\xed\xa0\x80\"}"), Path::Tree},
    {"truncated UTF-8", "getMyInfo", reply("{\"realname\":\"\xe7\x8e\"}"), Path::Tree},
    {"NUL byte in a text", "getMyInfo", reply(QByteArray("{\"realname\":\"a\0b\"}", 18)), Path::Tree},
    {"number overflows a double", "searchExhibition", reply(R"({"zz":1e400})"), Path::Tree},
    {"number underflows", "searchExhibition", reply(R"({"list":[{"id":1e-400}]})"), Path::Tree},
    {"subnormal number", "getMyInfo", reply(R"({"id":4e-320})"), Path::Tree},
    {"number with a bare point", "getMyInfo", reply(R"({"id":1.})"), Path::Tree},
    {"leading zero", "getMyInfo", reply(R"({"id":01})"), Path::Tree},
    {"nesting past the cap", "getMyInfo", reply(R"({"x":)" + nested(63) + "}"), Path::Tree},
    {"trailing garbage", "getMyInfo", reply("{}") + "x", Path::Tree},
    {"trailing comma", "getMyInfo", reply(R"({"id":1,})"), Path::Tree},
    {"byte-order mark", "getMyInfo", "\xef\xbb\xbf" + reply(R"({"id":1})"), Path::Tree},
    {"form feed after the body", "getMyInfo", reply(R"({"id":1})") + "\f", Path::Tree},
    {"body that is an array", "getListContacts", "[{\"data\":[]}]", Path::Tree},
    {"empty body", "getListContacts", "", Path::Tree},
    {"record text that is broken", "getListContacts", reply(R"([{"usercard":"{\"id\":"}])"), Path::Tree},
    {"record text after a byte-order mark", "getListContacts", reply(R"([{"usercard":"\ufeff{\"id\":1}"}])"),
     Path::Tree},
};

} // namespace

TEST(ReplyStream, TrickyBodiesReadAsTheTreeReadsThem)
{
    for (const StreamCase &c : kCases) {
        const ConvertedBothWays both = convertBothWays(converterNamed(c.converter), c.body);
        // Wherever the stream gives a result it has to match the tree, whatever path the case
        // names.
        if (both.stream) {
            EXPECT_TRUE(both.streamEqualsTree)
                << c.label << "\n tree:   " << both.tree.toStdString() << "\n stream: " << both.stream->toStdString();
        }
        // Without this check a reader that declined every body would pass, since there would be
        // nothing to compare.
        if (c.path == Path::Stream) {
            EXPECT_TRUE(both.stream.has_value()) << c.label << " was left to the parser";
        } else if (c.path == Path::Tree) {
            // The message reads the stream's text, which is possible because it is evaluated on
            // failure alone, when such a text exists.
            EXPECT_FALSE(both.stream.has_value()) << c.label << " was read by the stream: " << both.stream->toStdString();
        }
    }
}

// The sample back end's replies carry null, missing, text-for-number and wrong-type values
// on purpose: all of them take the stream path and read as the tree reads them.
TEST(ReplyStream, EveryFixtureReplyTakesTheStreamAndMatches)
{
    for (const UtilBsn::Converter &c : UtilBsn::converters()) {
        // Cuts the suffix off again to get the fixture's file name: getMyInfoWithResponseObject
        // becomes getMyInfo.
        const QString name = QString::fromLatin1(c.name).chopped(int(qstrlen("WithResponseObject")));
        const QByteArray body = fixtureBody(name);
        // A missing fixture also reads as empty, so each converter in the table needs its own
        // reply file.
        ASSERT_FALSE(body.isEmpty()) << c.name;
        const ConvertedBothWays both = convertBothWays(c, body);
        // Stops before the comparison, whose message needs the stream's text.
        ASSERT_TRUE(both.stream.has_value()) << c.name;
        EXPECT_TRUE(both.streamEqualsTree)
            << c.name << "\n tree:   " << both.tree.toStdString() << "\n stream: " << both.stream->toStdString();
    }
}

// The typed converters on a body: the stream's records, and the parser's where it declines.
TEST(ReplyStream, BodyConvertersGiveTheRecords)
{
    UtilBsn &bsn = UtilBsn::sharedUtilBsn();
    // The first row has an empty pic, no city, a date sent as text and a nested member that has to
    // be skipped; the second row is null.
    const auto page = bsn.searchExhibitionWithResponseBody(
        reply(R"({"total":2,"list":[{"id":7,"name":"展","pic":"","startdate":"17","zz":[{"a":1}]},null]})"));
    ASSERT_TRUE(page && page->list);
    // Ends the test unless both rows are there, since the checks below read them by index.
    ASSERT_EQ(page->list->size(), 2);
    EXPECT_EQ(page->total, 2);
    EXPECT_EQ(page->list->at(0).lId, 7);
    EXPECT_EQ(page->list->at(0).name, QStringLiteral("展"));
    // An empty text and a missing one must stay apart, and since QString compares them as equal,
    // isNull is what tells them apart.
    EXPECT_FALSE(page->list->at(0).pic.isNull());
    EXPECT_TRUE(page->list->at(0).city.isNull());
    EXPECT_EQ(page->list->at(0).startdate, 17);
    // A null row becomes an empty record and is not dropped, so the rows after it would keep their
    // positions.
    EXPECT_EQ(page->list->at(1).lId, 0);

    // Left to the parser: a repeated key keeps its last value.
    const auto repeated = bsn.getMyInfoWithResponseBody(reply(R"({"id":1,"id":2})"));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->lId, 2);
    // No reply at all reads as an empty one.
    EXPECT_FALSE(bsn.getMyInfoWithResponseBody("<html>").has_value());
    // This converter returns a plain list, so a broken body shows as an empty list and not as a
    // missing record.
    EXPECT_TRUE(bsn.getListContactsWithResponseBody("{").isEmpty());

    // The values expected below come from the fixture file, so the two must change together.
    const auto changes = bsn.getContactsExWithResponseBody(fixtureBody(QStringLiteral("getContactsEx")));
    ASSERT_TRUE(changes && changes->dlist);
    ASSERT_TRUE(changes->dlist->first().usercard.has_value());
    EXPECT_EQ(changes->dlist->first().usercard->mobile, QStringLiteral("13800000001"));
    EXPECT_EQ(changes->dlist->first().enterprise_id, 88);
}

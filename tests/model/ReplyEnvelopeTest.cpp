// A reply read from its body in one go (envelope and records) must say what the parsed tree
// says: the same refusals, the same envelope, the same records.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/model/RecordMapper.h"
#include "core/model/ReplyBody.h"
#include "core/model/UtilBsn.h"
#include "platform/JsonDepth.h"

namespace {

// A case carries no expected result: the reading of the parsed tree serves as the expectation, so
// a new body needs only a label.
struct EnvelopeCase
{
    const char *label;
    QByteArray body;
};

// QJsonDocument takes an array or an object at its top, so other values are wrapped in an array
// before they are printed.
QByteArray text(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

template <class T>
QByteArray recordsText(const std::optional<T> &record)
{
    return record ? text(RecordMapper::toJson(*record, KeyStyle::ReplyKeys)) : QByteArrayLiteral("<none>");
}

// The overload for converters that return a plain list; an empty list reads as [[]]. Sharing the
// name lets the test below treat both result shapes alike.
template <class T>
QByteArray recordsText(const QList<T> &records)
{
    QJsonArray out;
    for (const T &r : records)
        out.append(RecordMapper::toJson(r, KeyStyle::ReplyKeys));
    return text(out);
}

// Builds well-formed JSON exactly one byte over the cap, so nothing but its size can get it
// refused. The opening takes 18 bytes and the closing quote and brace 2, which leaves
// kMaxReplyBytes - 19 for the filler.
QByteArray overCap()
{
    QByteArray body = R"({"code":0,"desc":")";
    body += QByteArray(kMaxReplyBytes + 1 - body.size() - 2, 'x') + "\"}";
    return body;
}

// Defined before the case table, which uses it while being initialised. The rows are an ordinary
// one, a null and one with swapped kinds, and the data has a ts of its own that must not end up in
// the envelope.
const QByteArray kRows = R"({"total":3,"list":[{"id":7,"name":"第一届","startdate":"17","status":4},null,)"
                         R"({"id":"8","name":9,"pic":""}],"ts":1})";

// In the nesting case the outer object adds one level to kMaxJsonDepth brackets, which puts the
// body just past the cap.
const EnvelopeCase kEnvelopeCases[] = {
    {"normal", R"({"code":0,"desc":"","data":)" + kRows + R"(,"ts":1765843200000})"},
    {"data first, code as text", R"({"data":)" + kRows + R"(,"code":"0","desc":"ok"})"},
    {"refused with a code", R"({"code":104001,"desc":"不是用户","data":null,"ts":5})"},
    {"expired session", R"({"code":100000,"desc":"expired"})"},
    {"no data", R"({"code":0})"},
    {"data of the wrong kind: text", R"({"code":0,"data":"oops"})"},
    {"data of the wrong kind: array", R"({"code":0,"data":[1,2]})"},
    {"data as JSON text", R"({"code":0,"data":"{\"total\":1,\"list\":[{\"id\":3}]}"})"},
    {"rows of the wrong kind", R"({"code":0,"data":{"total":"x","list":{"id":1}}})"},
    {"envelope member that is an object", R"({"code":0,"extra":{"a":[1]},"data":)" + kRows + "}"},
    {"repeated envelope key", R"({"code":1,"code":0,"data":)" + kRows + "}"},
    {"repeated data", R"({"code":0,"data":{"total":1},"data":)" + kRows + "}"},
    {"escaped key", R"({"co\u0064e":0,"data":)" + kRows + "}"},
    {"white space around", " \n{ \"code\" : 0 , \"data\" : " + kRows + " }\r\n"},
    // No reply: refused on both paths.
    {"truncated", R"({"code":0,"data":{"total":1,"list":[)"},
    {"trailing comma", R"({"code":0,"data":null,})"},
    {"trailing garbage", R"({"code":0}x)"},
    {"an array", R"([{"code":0}])"},
    {"a text", R"("code")"},
    {"empty", ""},
    {"HTML", "<html>502</html>"},
    {"invalid UTF-8 in a value", "{\"code\":0,\"desc\":\"\xff\"}"},
    {"nesting past the cap", R"({"code":0,"data":)" + QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']') + "}"},
    {"over the size cap", overCap()},
};

TEST(ReplyEnvelope, BodyReadsAsTheParsedTreeForEveryReply)
{
    UtilBsn &bsn = UtilBsn::sharedUtilBsn();
    for (const EnvelopeCase &c : kEnvelopeCases) {
        SCOPED_TRACE(c.label);
        const std::optional<QJsonObject> parsed = readReplyBody(c.body);
        const std::optional<QJsonObject> envelope = readReplyEnvelope(c.body);
        // The three converters expect different shapes: a page, a plain list and a record with
        // several lists. Data that suits one is therefore of the wrong kind for another, and each
        // body tests both situations.
        const auto page = bsn.searchExhibitionFromReplyBody(c.body);
        const auto contacts = bsn.getListContactsFromReplyBody(c.body);
        const auto changes = bsn.getContactsExFromReplyBody(c.body);
        // Both paths must agree on refusal before anything is dereferenced. ASSERT ends the whole
        // test, so the cases after a disagreement do not run.
        ASSERT_EQ(envelope.has_value(), parsed.has_value());
        ASSERT_EQ(page.has_value(), parsed.has_value());
        ASSERT_EQ(contacts.has_value(), parsed.has_value());
        ASSERT_EQ(changes.has_value(), parsed.has_value());
        if (!parsed)
            continue;
        const QJsonObject expected = replyEnvelope(*parsed);
        // Checked first, because the comparisons below would also hold if both sides still carried
        // the rows.
        EXPECT_FALSE(expected.contains(QStringLiteral("data")));
        EXPECT_EQ(*envelope, expected);
        EXPECT_EQ(page->envelope, expected);
        EXPECT_EQ(contacts->envelope, expected);
        EXPECT_EQ(changes->envelope, expected);
        EXPECT_EQ(recordsText(page->records), recordsText(bsn.searchExhibitionWithResponseObject(*parsed)));
        EXPECT_EQ(recordsText(contacts->records), recordsText(bsn.getListContactsWithResponseObject(*parsed)));
        EXPECT_EQ(recordsText(changes->records), recordsText(bsn.getContactsExWithResponseObject(*parsed)));
    }
}

TEST(ReplyEnvelope, EnvelopeKeepsCodeDescAndStampAsSent)
{
    const auto read = UtilBsn::sharedUtilBsn().searchExhibitionFromReplyBody(
        R"({"code":"104001","desc":"不是用户","data":)" + kRows + R"(,"ts":1765843200000})");
    ASSERT_TRUE(read && read->records && read->records->list);
    // The code stays the text it was sent as; the envelope does not convert it to a number.
    EXPECT_EQ(read->envelope.value(QStringLiteral("code")), QJsonValue(QStringLiteral("104001")));
    EXPECT_EQ(read->envelope.value(QStringLiteral("desc")).toString(), QStringLiteral("不是用户"));
    // This is the envelope's stamp and not the 1 inside the data. It is read as a 64-bit integer
    // because it does not fit an int.
    EXPECT_EQ(read->envelope.value(QStringLiteral("ts")).toInteger(), 1765843200000);
    EXPECT_EQ(read->records->list->size(), 3);
    EXPECT_EQ(read->records->list->at(1).lId, 0); // null row: an empty record
    EXPECT_EQ(read->records->list->at(2).lId, 8);
}

} // namespace

/*
 * Turns JSON values into record fields and records back into JSON, and pins the result of each
 * step with literal input. Replies go in through fromJson or fromValue, fields are compared one by
 * one, and toJson or toJsonText shows which keys come out again. Through all of it runs the
 * difference between null, empty and absent, for texts, lists and nested records alike. The tests
 * share no state, so they can run in any order.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

#include "core/model/RecordMapper.h"
#include "core/model/Records.h"

TEST(RecordMapper, ConvertsValuesToTheFieldKinds)
{
    // One JSON value with its result under three conversions. They are checked independently,
    // because a value may lose digits as a number and keep them as text.
    struct Case
    {
        QJsonValue value;
        int asInt;
        qint64 asLong;
        QString asText; // null: absent
    };
    // Fractions are cut, not rounded: "3.9" gives 3. Numbers beyond the target type stop at its
    // maximum: 1766016000000 exceeds the int limit of 2147483647 but fits a qint64, while 1e300
    // exceeds both. Text that is no number gives 0 yet stays intact as text, blanks included.
    // Objects and arrays give 0 and a null text.
    const Case cases[] = {
        {12, 12, 12, QStringLiteral("12")},
        {QStringLiteral("12"), 12, 12, QStringLiteral("12")},
        {QStringLiteral(" 7 "), 7, 7, QStringLiteral(" 7 ")},
        {QStringLiteral("3.9"), 3, 3, QStringLiteral("3.9")},
        {QStringLiteral("abc"), 0, 0, QStringLiteral("abc")},
        {QStringLiteral(""), 0, 0, QStringLiteral("")},
        {31.1923, 31, 31, QStringLiteral("31.1923")},
        {qint64(1766016000000), std::numeric_limits<int>::max(), 1766016000000, QStringLiteral("1766016000000")},
        {QStringLiteral("1766016000000"), std::numeric_limits<int>::max(), 1766016000000, QStringLiteral("1766016000000")},
        {-5, -5, -5, QStringLiteral("-5")},
        {true, 1, 1, QStringLiteral("1")},
        {1e300, std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max(), QStringLiteral("1e+300")},
        {QJsonObject{{QStringLiteral("a"), 1}}, 0, 0, QString()},
        {QJsonArray{1}, 0, 0, QString()},
    };
    for (const Case &c : cases) {
        // QJsonDocument holds an array or an object at its top, so the value is wrapped in an
        // array to print it. The label tells a failing row apart, for instance [12] from ["12"].
        const QByteArray label = QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(RecordMapper::toInt(c.value), c.asInt) << label.constData();
        EXPECT_EQ(RecordMapper::toLong(c.value), c.asLong) << label.constData();
        const QString text = RecordMapper::toText(c.value);
        EXPECT_EQ(text, c.asText) << label.constData();
        // QString compares a null and an empty text as equal, so the check before this one cannot
        // tell them apart. The row with "" expects a text that is empty but not null, the object
        // row a null one.
        EXPECT_EQ(text.isNull(), c.asText.isNull()) << label.constData();
    }
}

TEST(RecordMapper, ReadsRecordsByTheReadingRules)
{
    // Each member tests another rule: a number sent as text, a text sent as a number, a null for
    // an integer, and an object under a further key. The key logo is missing on purpose.
    const QJsonObject reply = QJsonDocument::fromJson(R"({
        "id": "41", "booth_no": 1203, "ee_id": null, "exhibitor": "华东精机", "extra": {"a": 1}
    })").object();
    const Booth4List booth = RecordMapper::fromJson<Booth4List>(reply);
    EXPECT_EQ(booth.lId, 41);
    EXPECT_EQ(booth.booth_no, QStringLiteral("1203"));
    EXPECT_EQ(booth.ee_id, 0);
    EXPECT_EQ(booth.exhibitor, QStringLiteral("华东精机"));
    // A key missing from the reply leaves the text null, which toText also gives for objects and
    // arrays, and not empty.
    EXPECT_TRUE(booth.logo.isNull());

    // A record given as JSON text reads like the object; other values leave it empty.
    const auto fromText = RecordMapper::fromValue<UserMini4List>(QStringLiteral(R"({"id": 7, "name": "赵敏"})"));
    // ASSERT ends the test here, because reading through an empty optional on the next lines would
    // be undefined.
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(fromText->lId, 7);
    EXPECT_EQ(fromText->name, QStringLiteral("赵敏"));
    // A plain number still yields a record, with its fields at 0 and null. JSON null and
    // undefined, checked below, yield no record at all, so callers can tell the two apart.
    const auto fromNumber = RecordMapper::fromValue<UserMini4List>(5);
    ASSERT_TRUE(fromNumber.has_value());
    EXPECT_EQ(fromNumber->lId, 0);
    EXPECT_TRUE(fromNumber->name.isNull());
    EXPECT_FALSE(RecordMapper::fromValue<UserMini4List>(QJsonValue()).has_value());
    EXPECT_FALSE(RecordMapper::fromValue<UserMini4List>(QJsonValue(QJsonValue::Undefined)).has_value());
}

// The reader walks an object's keys once; every field must be found whatever other keys come
// before, between or after its own, and however many there are.
TEST(RecordMapper, FindsEveryFieldAmongKeysItDoesNotRead)
{
    // The start date is a number and the end date a text, so both forms of a 64-bit time are read
    // in every case.
    const QJsonObject known{{QStringLiteral("id"), 7},           {QStringLiteral("name"), QStringLiteral("工博会")},
                            {QStringLiteral("pavilion"), QStringLiteral("国展")}, {QStringLiteral("pic"), QStringLiteral("a.jpg")},
                            {QStringLiteral("city"), QStringLiteral("上海")},     {QStringLiteral("startdate"), qint64(1766016000000)},
                            {QStringLiteral("enddate"), QStringLiteral("1766275200000")}, {QStringLiteral("status"), 4},
                            {QStringLiteral("del"), 1}};
    // QJsonObject keeps its members sorted by key, so the spelling of the extra keys decides where
    // they fall. "0", "Z" and "a" come before "city"; "cityId" and "delta" follow "city" and
    // "del"; "pi" and "start" come just before "pic" and "startdate"; "zz" and the non-Latin keys
    // follow "status". The last case adds eleven keys to nine known ones. A new field needs
    // neighbours chosen the same way.
    const struct
    {
        const char *name;
        QStringList others;
    } cases[] = {
        {"no other keys", {}},
        {"before all", {QStringLiteral("0"), QStringLiteral("Z"), QStringLiteral("a")}},
        {"between each", {QStringLiteral("cityId"), QStringLiteral("delta"), QStringLiteral("ida"), QStringLiteral("pi"),
                          QStringLiteral("start"), QStringLiteral("names")}},
        {"after all, not Latin", {QStringLiteral("zz"), QStringLiteral("名称"), QStringLiteral("é")}},
        {"more keys than fields", {QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1"), QStringLiteral("d1"),
                                   QStringLiteral("e1"), QStringLiteral("m1"), QStringLiteral("p1"), QStringLiteral("s1"),
                                   QStringLiteral("t1"), QStringLiteral("x1"), QStringLiteral("y1")}},
    };
    for (const auto &c : cases) {
        // Starting from a fresh copy keeps the extra keys of one case out of the next.
        QJsonObject object = known;
        for (const QString &key : c.others)
            object.insert(key, QStringLiteral("other"));
        // Built in memory and parsed from text: both must read alike.
        const QJsonObject parsed = QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
        for (const QJsonObject &source : {object, parsed}) {
            const auto row = RecordMapper::fromJson<Exhibition4List>(source);
            SCOPED_TRACE(c.name);
            EXPECT_EQ(row.lId, 7);
            EXPECT_EQ(row.name, QStringLiteral("工博会"));
            EXPECT_EQ(row.pavilion, QStringLiteral("国展"));
            EXPECT_EQ(row.pic, QStringLiteral("a.jpg"));
            EXPECT_EQ(row.city, QStringLiteral("上海"));
            EXPECT_EQ(row.startdate, 1766016000000);
            EXPECT_EQ(row.enddate, 1766275200000);
            EXPECT_EQ(row.status, 4);
            EXPECT_EQ(row.del, 1);
        }
    }
}

TEST(RecordMapper, PagesKeepAnEmptyListApartFromNone)
{
    // An empty array gives a list that is present and has no rows, while a missing key gives no
    // list. Code that tests only for rows would mix up the two.
    const auto withEmpty = RecordMapper::fromJson<ForumPage>(QJsonObject{{QStringLiteral("list"), QJsonArray()}});
    ASSERT_TRUE(withEmpty.list.has_value());
    EXPECT_TRUE(withEmpty.list->isEmpty());
    const auto without = RecordMapper::fromJson<ForumPage>(QJsonObject{{QStringLiteral("total"), 3}});
    EXPECT_FALSE(without.list.has_value());
    EXPECT_EQ(without.total, 3);
    // A list sent as an object is no list.
    const auto wrong = RecordMapper::fromJson<ForumPage>(QJsonObject{{QStringLiteral("list"), QJsonObject()}});
    EXPECT_FALSE(wrong.list.has_value());
}

TEST(RecordMapper, RenamedKeysAreReadButWrittenUnderFieldNames)
{
    // The reply key count fills the field countNum, and the text "3" becomes the number 3.
    const auto quote = RecordMapper::fromJson<BoothQuotation>(
        QJsonDocument::fromJson(R"({"item": "标准展位", "desc": "9平方米", "count": "3"})").object());
    EXPECT_EQ(quote.countNum, 3);
    // Without a key style toJson uses field names, so the number comes out as countNum and the
    // reply's own key is gone.
    const QJsonObject written = RecordMapper::toJson(quote);
    EXPECT_EQ(written.value(QStringLiteral("countNum")), QJsonValue(3));
    EXPECT_FALSE(written.contains(QStringLiteral("count")));
    EXPECT_EQ(written.value(QStringLiteral("item")), QJsonValue(QStringLiteral("标准展位")));

    // The field's key is spelled with a small L, so an object that has only "id" leaves it at 0.
    // Reading "id" here would fill it with 6.
    const auto custom = RecordMapper::fromJson<ApplyFormCustom>(QJsonObject{{QStringLiteral("id"), 6}});
    EXPECT_EQ(custom.ld, 0);
    const auto withLd = RecordMapper::fromJson<ApplyFormCustom>(QJsonObject{{QStringLiteral("ld"), 3}});
    EXPECT_EQ(RecordMapper::toJson(withLd).value(QStringLiteral("ld")), QJsonValue(3));

    // Two more renamed keys: description fills desc, and friend, a reserved word in C++, fills
    // isFriend.
    const auto version = RecordMapper::fromJson<VersionDigest>(QJsonObject{{QStringLiteral("description"), QStringLiteral("新版")}});
    EXPECT_EQ(version.desc, QStringLiteral("新版"));
    const auto info = RecordMapper::fromJson<ContactsCardInfo>(QJsonObject{{QStringLiteral("friend"), 1}});
    EXPECT_EQ(info.isFriend, 1);
}

TEST(RecordMapper, WritesTheExhibitionQueryAsIndentedJsonText)
{
    Query4Exh query;
    query.city_id = -1;
    query.type_id = -1;
    // Set to empty and not left null, so the key k must appear in the output with an empty text.
    query.k = QStringLiteral("");
    query.status = 4;
    const QByteArray text = RecordMapper::toJsonText(query);
    // Qt's indented form starts each member on a new line after four spaces; compact text would
    // have neither.
    EXPECT_TRUE(text.contains("\n    \"")) << text.constData();
    const QJsonObject parsed = QJsonDocument::fromJson(text).object();
    // Comparing the whole object also proves that no further key was written.
    EXPECT_EQ(parsed, (QJsonObject{{QStringLiteral("city_id"), -1}, {QStringLiteral("type_id"), -1},
                                   {QStringLiteral("k"), QStringLiteral("")}, {QStringLiteral("status"), 4}}));

    // An absent keyword is left out; integers are always written.
    const QJsonObject noKeyword = RecordMapper::toJson(Query4Exh{});
    EXPECT_FALSE(noKeyword.contains(QStringLiteral("k")));
    EXPECT_EQ(noKeyword.value(QStringLiteral("status")), QJsonValue(0));
}

TEST(RecordMapper, WritesTheApplicationFormBack)
{
    // The quotation line has no desc, and the second custom entry has neither ld nor value, so the
    // output shows what becomes of fields that were never sent.
    const auto form = RecordMapper::fromJson<ApplyFormEx>(QJsonDocument::fromJson(R"({
        "quotation": [{"item": "标准展位", "count": 2}],
        "custom": [{"ld": 1, "name": "公司名称", "type": 1, "value": ["华东精机"]},
                   {"name": "备注", "type": 2}],
        "status": 0})").object());
    const QJsonObject written = QJsonDocument::fromJson(RecordMapper::toJsonText(form)).object();
    const QJsonObject line = written.value(QStringLiteral("quotation")).toArray().first().toObject();
    // The missing desc is left out, and count 2 returns under the field name countNum.
    EXPECT_EQ(line, (QJsonObject{{QStringLiteral("item"), QStringLiteral("标准展位")}, {QStringLiteral("countNum"), 2}}));
    const QJsonArray custom = written.value(QStringLiteral("custom")).toArray();
    ASSERT_EQ(custom.size(), 2);
    EXPECT_EQ(custom[0].toObject().value(QStringLiteral("value")), QJsonValue(QJsonArray{QStringLiteral("华东精机")}));
    // An absent array is left out, but an absent integer is written as 0, as the next check shows.
    EXPECT_FALSE(custom[1].toObject().contains(QStringLiteral("value")));
    EXPECT_EQ(custom[1].toObject().value(QStringLiteral("ld")), QJsonValue(0));
    EXPECT_EQ(written.value(QStringLiteral("status")), QJsonValue(0));
}

TEST(RecordMapper, ReplyKeysRoundTripNestedRecords)
{
    // The nested records are optionals and start empty, so each needs emplace before its fields
    // can be set.
    ContactsDetail contact;
    contact.lId = 401;
    contact.memo = QStringLiteral("展会认识");
    contact.usercard.emplace();
    contact.usercard->lId = 301;
    contact.usercard->name = QStringLiteral("王小明");
    contact.card.emplace();
    contact.card->profile.emplace();
    contact.card->profile->org = QJsonArray{QStringLiteral("蓝海贸易")};
    const QJsonObject written = RecordMapper::toJson(contact, KeyStyle::ReplyKeys);
    // The key style reaches nested records too: the card's lId is written as id, the key under
    // which a reply is read.
    EXPECT_EQ(written.value(QStringLiteral("usercard")).toObject().value(QStringLiteral("id")), QJsonValue(301));
    const ContactsDetail back = RecordMapper::fromJson<ContactsDetail>(written);
    // Comparing the two written forms covers the nested records as well as the outer one, without
    // naming each field.
    EXPECT_EQ(RecordMapper::toJson(back, KeyStyle::ReplyKeys), written);
}

TEST(RecordMapper, ReadsBillboardTargetsAsReceived)
{
    const auto bb = RecordMapper::fromJson<Billboard>(QJsonDocument::fromJson(
        R"({"id": 1, "page_id": "7", "o": {"act_id": "12", "pop": 1}})").object());
    EXPECT_EQ(bb.page_id, 7);
    // The target object is kept as it came, so act_id stays the text "12", while the record's own
    // page_id turned from "7" into 7.
    EXPECT_EQ(bb.o.toObject().value(QStringLiteral("act_id")), QJsonValue(QStringLiteral("12")));
}

TEST(RecordMapper, NestedRecordsNeedAnObject)
{
    struct Case
    {
        const char *label;
        QJsonValue usercard;
        bool present;
        int id;
    };
    // A nested record is stricter than fromValue above: the number 5 gives no record here, where
    // fromValue gives an empty one. JSON text still counts as an object, empty text does not, and
    // an array is not unwrapped even when it holds a fitting object.
    const Case cases[] = {
        {"object", QJsonObject{{QStringLiteral("id"), 3}}, true, 3},
        {"JSON text", QStringLiteral(R"({"id": "4"})"), true, 4},
        {"empty text", QStringLiteral(""), false, 0},
        {"number", 5, false, 0},
        {"array", QJsonArray{QJsonObject{{QStringLiteral("id"), 6}}}, false, 0},
    };
    for (const Case &c : cases) {
        const auto contact = RecordMapper::fromJson<ContactsDetail>(
            QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("usercard"), c.usercard}});
        EXPECT_EQ(contact.usercard.has_value(), c.present) << c.label;
        // The id is compared just where a record is expected; the 0 in the other rows is a filler.
        if (c.present) {
            EXPECT_EQ(contact.usercard->lId, c.id) << c.label;
        }
    }
}

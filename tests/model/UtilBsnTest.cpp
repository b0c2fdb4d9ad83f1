/*
 * Checks the UtilBsn converters, which turn server replies into records, against fixture replies
 * and hand-built ones. A table of expected values drives the fixture tests: a row's converter name
 * picks both the converter and the fixture, and its pointer selects one value of the converted
 * result. One test keeps that table, the fixtures and the list from converters() in step, and
 * another feeds unusual "data" to each converter and judges the result by its shape. The last test
 * calls the typed methods directly and looks at the C++ records, where none, null and empty can be
 * told apart.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "ModelTestUtil.h"
#include "core/model/UtilBsn.h"

namespace {

// Undefined is not equal to JSON null in a QJsonValue comparison, so a row that expects this value
// fails if the lookup yields null.
const QJsonValue absent(QJsonValue::Undefined);

// One row checks one value, so a converter may have several rows, and each of them runs the
// conversion again.
struct Expectation
{
    // Also the name handed to replyFixture, so the fixture and the converter must share it.
    const char *converter; // without "WithResponseObject"
    const char *pointer;   // into the result written under reply keys
    // Comparison is by type as well as value: "24" does not match the number 24. The LL suffix on
    // the large numbers selects the qint64 constructor; where long has 64 bits, a plain literal
    // would be a long and the constructor call ambiguous.
    QJsonValue expected;
};

// What each fixture reply must become. The fixtures carry null, missing, text-for-number,
// number-for-text and wrong-type values on purpose.
const Expectation kExpectations[] = {
    {"accountVertify", "/id", 1001},
    {"accountVertify", "/realname", "张三"},
    {"accountVertify", "/avatar", absent},
    {"accountVertify", "/eetype", "24"},
    {"accountVertify", "/enterprise/id", 88},
    {"accountVertify", "/enterprise/type", 1},
    {"accountVertify", "/password", absent},
    {"searchExhibition", "/total", 12},
    {"searchExhibition", "/ts", 1765843200000LL},
    {"searchExhibition", "/list/0/status", 4},
    {"searchExhibition", "/list/1/pic", absent},
    {"searchExhibition", "/list/2/id", 0},
    {"searchExhibition", "/list/2/name", absent},
    {"searchPavilion", "/list/0/latitude", "31.1923"},
    {"searchPavilion", "/list/0/longitude", "121.3007"},
    {"searchExhibitor", "/list/0/id", 501},
    {"searchExhibitor", "/list/0/shortname", absent},
    {"searchExhibitor", "/list/1/name", "12345"},
    {"getPavilion", "/exhList/1/startdate", 1767225600000LL},
    {"getPavilion", "/longitude", "121.3007"},
    {"getExhibition", "/ee_id", 501},
    {"getExhibition", "/favor", 0},
    {"getExhibition", "/btns/8", 9},
    {"getExhibition", "/bbList/0/o/ee_id", 501},
    {"getExhibition", "/pavilions/0/order", 2},
    {"getExhibition", "/pavilions/0/latitude", "31.1923"},
    {"getExhibition", "/enddate", 1766275200000LL},
    {"getExhibition", "/guide", ""},
    {"getExhibition", "/contractor", absent},
    {"getExhibitor", "/id", 88},
    {"getExhibitor", "/follow_id", 5},
    {"getExhibitor", "/postcode", "201702"},
    {"getExhibitor", "/weiweb", absent},
    {"getExhibitor", "/unknownExtra", absent},
    {"searchProductByExhibitorId", "/list/0/click", 42},
    {"searchProduct", "/ts", 0},
    {"searchProduct", "/list/1/click", 0},
    {"searchProduct", "/list/0/exhibitor_name", absent},
    {"getProduct", "/type", "3"},
    {"getProduct", "/enterprise/booth_no", "A1-101"},
    {"searchBoothByExhibitionId", "/list/0/ee_id", 501},
    {"searchBoothByExhibitionId", "/list/0/logo", absent},
    {"addContactsCard", "/id", 88},
    {"addContactsCard", "/follow_id", 0},
    {"getListBillboard", "/0/o/act_id", "12"},
    {"getListBillboard", "/1/id", 2},
    {"getListBillboard", "/1/title", absent},
    {"getListBillboard", "/2/o", absent},
    {"getListExhibitionType", "/1/id", 12},
    {"getListExhibitionType", "/1/name", absent},
    {"getListFollowedEnterprise", "/0/del", 0},
    {"getListFollowedEnterprise", "/0/from_user_id", 0},
    {"getApplyForm4Exhibitor", "/quotation/0/count", 3},
    {"getApplyForm4Exhibitor", "/custom/1/ld", 0},
    {"getApplyForm4Exhibitor", "/custom/1/type", 4},
    {"getApplyForm4Exhibitor", "/custom/1/option/1", "机器人"},
    {"getApplyForm4Exhibitor", "/custom/0/option", absent},
    {"getApplyForm4Exhibitor", "/custom/0/value", QJsonArray()},
    {"getListUserCard", "/1/id", 302},
    {"getListUserCard", "/1/mobile", "13800000003"},
    {"getListUserCard", "/1/org", absent},
    {"getListContacts", "/0/enterprise_id", 88},
    {"getListContacts", "/1/usercard", absent},
    {"getListContacts", "/1/card/profile/org/1", "蓝海集团"},
    {"getListContacts", "/1/card/profile/tel_fax", absent},
    {"getListContacts", "/2/del", 1},
    {"getListEeUser", "/0/user_id", 2001},
    {"getListEeUser", "/1/sex", 0},
    {"getListEeUser", "/1/mobile", "13800000004"},
    {"getListEeUser", "/1/duty", absent},
    {"getMyInfo", "/sex", 2},
    {"getMyInfo", "/tel", "2155550100"},
    {"getMyInfo", "/email", absent},
    {"getListFriend", "/0/enterprise/name", "华东精密机械有限公司"},
    {"getListFriend", "/1/id", 2003},
    {"getListFriend", "/1/isMyFriend", 0},
    {"getListFriend", "/1/enterprise", absent},
    {"getContactsCardInfo", "/id", 9},
    {"getContactsCardInfo", "/profile/tel_work", QJsonArray()},
    {"searchUser", "/1/id", 2004},
    {"searchUser", "/1/name", absent},
    {"getListCardRoomer", "/0/avatar", absent},
    {"getListCardRoomer", "/1/id", 1001},
    {"getListUserByIds", "/0/id", 2002},
    {"getListUserByIds", "/0/extra", absent},
    {"searchProductDetail", "/total", 5},
    {"searchProductDetail", "/list/0/enterprise/tel", "021-55550101"},
    {"receiveContacts", "/memo", absent},
    {"receiveContacts", "/inviteFlag", 1},
    {"receiveContacts", "/usercard/latitude", "31.19"},
    {"getLastVer", "/app_code", 26},
    {"getLastVer", "/description", "修复若干问题"},
    {"getUserCard", "/fax", absent},
    {"getListExhibitionLayout", "/1/id", 22},
    {"getListExhibitionLayout", "/1/pic", absent},
    {"getListExhibitionLayout", "/2/name", absent},
    {"getListExhibitionLayout", "/2/pic", absent},
    {"getExhQueryOption", "/cityList/1/id", 2},
    {"getExhQueryOption", "/cityList/1/code", "10"},
    {"getExhQueryOption", "/typeList/1/pId", 3},
    {"getListExhibitionForum", "/0/endtime", 1766041200000LL},
    {"getOpenCardRoomDigest", "/group_id", "1234567"},
    {"getOpenCardRoomDigest", "/key", "4821"},
    {"addContactsGroup", "/lv", 0},
    {"addContactsGroup", "/ro", 0},
    {"getContactsEx", "/org_id", 88},
    {"getContactsEx", "/dlist/1/del", 1},
    {"getContactsEx", "/plist/0/avatar", absent},
    {"getContactsEx", "/group/0/lv", 1},
    {"addContacts", "/usercard/id", 301},
    {"getListExhFavor", "/1/status", 2},
    {"getListExhNewsType", "/1/id", 82},
    {"getListExhNewsType", "/1/del", 0},
    {"getExhNewsPage", "/list/0/dt", 1766016000000LL},
    {"getExhNewsPage", "/top/0/id", 90},
    {"getPageExhibitorNotice", "/list/0/from", "华东精机"},
    {"getPageExhNotice", "/list/0/from", absent},
    {"getPageExhNotice", "/list/0/dt", 1766000000000LL},
    {"getPageExhTicket", "/list/0/entrytime", 0},
    {"getMyOrgAuth", "/status", 1},
    {"searchForum", "/list/0/pic", ""},
    {"searchForum", "/list/0/reply", 5},
    {"searchForum", "/list/1/pic", absent},
    {"getForumDetail", "/creator_id", 1001},
    {"getForumDetail", "/pics/1", "upload/forum/801b.mov"},
    {"getForumReply", "/list/0/owner_id", 1001},
    {"getForumReply", "/list/0/to_user", ""},
    {"searchOrg", "/list/0/logo", absent},
    {"getListForumType", "/0/topic", 12},
    {"getListForumType", "/1/topic", 0},
    {"getUserInfoDetail", "/org_id", 88},
    {"getUserInfoDetail", "/contacts/usercard/name", "王小明"},
    {"getOrgDetail", "/types", "24"},
    {"getOrgDetail", "/follow_id", 5},
    {"getOrgDetail", "/booth_no", absent},
    {"getPageExh", "/list/0/ee_id", 501},
    {"getPageExh", "/list/0/ee_type", 4},
    {"getPageExh", "/list/0/city", "上海"},
    {"getPageUserInfo4ListPage", "/list/0/avatar", absent},
};

// Linear search by full name. The pointer refers to an element of the container that converters()
// gives, so it is valid only as long as that container is; no match gives null, which the caller
// has to check.
const UtilBsn::Converter *converterNamed(const QString &shortName)
{
    const QString name = shortName + QStringLiteral("WithResponseObject");
    for (const UtilBsn::Converter &c : UtilBsn::converters()) {
        // The whole name must match, so "searchProduct" does not pick up "searchProductDetail" or
        // "searchProductByExhibitorId", which begin the same way.
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

// Inverse of the name building in converterNamed. It cuts 18 characters without looking at them,
// so c.name must end in the suffix: "getMyInfoWithResponseObject" has 27 characters and leaves the
// 9 of "getMyInfo".
QString shortName(const UtilBsn::Converter &c)
{
    return QString::fromLatin1(c.name).chopped(int(qstrlen("WithResponseObject")));
}

} // namespace

TEST(UtilBsn, EveryConverterHasAFixtureAndExpectations)
{
    // Adding or removing a converter means changing this count too; a mismatch ends the test
    // before the loop.
    ASSERT_EQ(UtilBsn::converters().size(), 52u);
    for (const UtilBsn::Converter &c : UtilBsn::converters()) {
        const QString name = shortName(c);
        // value() gives Undefined only when the key is missing, so a fixture whose "data" is null
        // still counts as present.
        EXPECT_FALSE(replyFixture(name).value(QStringLiteral("data")).isUndefined()) << c.name;
        // A single row is enough to count as covered; how many fields the rows check is not
        // measured.
        const bool covered = std::any_of(std::begin(kExpectations), std::end(kExpectations),
                                         [&](const Expectation &e) { return name == QLatin1String(e.converter); });
        EXPECT_TRUE(covered) << c.name;
    }
}

TEST(UtilBsn, FixtureRepliesConvertToTheExpectedValues)
{
    for (const Expectation &e : kExpectations) {
        const UtilBsn::Converter *c = converterNamed(QString::fromLatin1(e.converter));
        // The pointer is dereferenced next, so this must be fatal. A misspelled name in the table
        // therefore stops the test and leaves the later rows unchecked.
        ASSERT_NE(c, nullptr) << e.converter;
        const QJsonValue result = c->convertToJson(replyFixture(QString::fromLatin1(e.converter)));
        const QJsonValue actual = valueAt(result, QString::fromLatin1(e.pointer));
        // QJsonDocument takes only an array or object as its root, so the value is wrapped in an
        // array for the message. An array stores Undefined as null, so both print as [null] even
        // though the comparison tells them apart.
        EXPECT_EQ(actual, e.expected)
            << e.converter << e.pointer << " got "
            << QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact).toStdString();
    }
}

// Each shape against "data" that is missing, null, a number, a text, an object, an empty
// array and an array of a non-object.
TEST(UtilBsn, ShapesHandleEveryKindOfData)
{
    struct DataCase
    {
        const char *label;
        // Undefined stands for a reply without the key, which is a different case from a key
        // holding null.
        QJsonValue data;
        // Expected per shape: -2 none, -1 a record, n an array of n records.
        int record, array, arrayOrNone;
    };
    // The rows differ mainly in how "nothing usable" comes out. For a number, Record still gives a
    // record, Array gives an empty array and the remaining shape gives none. In the last row the
    // element 7 is not an object, yet it must still produce one record rather than be skipped.
    const DataCase cases[] = {
        {"missing", QJsonValue(QJsonValue::Undefined), -2, 0, -2},
        {"null", QJsonValue(), -2, 0, -2},
        {"number", 5, -1, 0, -2},
        {"text", QStringLiteral("x"), -1, 0, -2},
        {"object", QJsonObject{{QStringLiteral("id"), 3}}, -1, 0, -2},
        {"empty array", QJsonArray(), -1, 0, 0},
        {"array of a number", QJsonArray{7}, -1, 1, 1},
    };
    for (const DataCase &dc : cases) {
        QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("ts"), 1}};
        // Keeps the missing and null cases apart: the first reply has only "code" and "ts", the
        // second also has "data" set to null.
        if (!dc.data.isUndefined())
            reply.insert(QStringLiteral("data"), dc.data);
        for (const UtilBsn::Converter &c : UtilBsn::converters()) {
            const QJsonValue result = c.convertToJson(reply);
            // Any shape other than Record and Array falls through to arrayOrNone, so a new shape
            // needs its own branch and column here. For the null case the three results are -2, 0
            // and -2.
            const int expected = c.shape == ConverterShape::Record ? dc.record
                               : c.shape == ConverterShape::Array  ? dc.array
                                                                   : dc.arrayOrNone;
            if (expected == -2) {
                // None must come out as Undefined; a JSON null would fail here.
                EXPECT_TRUE(result.isUndefined()) << dc.label << " " << c.name;
            } else if (expected == -1) {
                EXPECT_TRUE(result.isObject()) << dc.label << " " << c.name;
            } else {
                // Has to be fatal and come before the size check, because toArray() on a non-array
                // returns an empty array, and an expected size of 0 would then pass wrongly.
                ASSERT_TRUE(result.isArray()) << dc.label << " " << c.name;
                EXPECT_EQ(result.toArray().size(), expected) << dc.label << " " << c.name;
            }
        }
    }
}

TEST(UtilBsn, TypedConvertersGiveRecords)
{
    UtilBsn &bsn = UtilBsn::sharedUtilBsn();
    const std::optional<LoginUserInfo> login = bsn.accountVertifyWithResponseObject(replyFixture(QStringLiteral("accountVertify")));
    // Using -> on an empty optional is undefined behaviour, so presence is asserted before the
    // fields are read. The same order holds for the nested optionals below.
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->lId, 1001);
    EXPECT_EQ(login->loginname, QStringLiteral("zhangsan"));
    // isNull() is stricter than isEmpty(): a QString made from "" is empty but not null. This is
    // the typed counterpart of the table row that expects "/avatar" to be absent.
    EXPECT_TRUE(login->avatar.isNull());
    ASSERT_TRUE(login->enterprise.has_value());
    EXPECT_EQ(login->enterprise->lId, 88);

    // A record whose "data" is a number: every field empty.
    const auto empty = bsn.getMyInfoWithResponseObject({{QStringLiteral("data"), 3}});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->lId, 0);
    EXPECT_TRUE(empty->realname.isNull());

    // A reply without "data" gives no page at all, not a page with empty fields.
    EXPECT_FALSE(bsn.searchExhibitionWithResponseObject({{QStringLiteral("code"), 1}}).has_value());
    // This return type has no "none" state, so even a reply without any keys gives an empty list.
    EXPECT_TRUE(bsn.getListContactsWithResponseObject({}).isEmpty());
    // Here the optional separates two outcomes: an object in place of the array gives none, while
    // an empty array, checked next, gives a list that is present with no entries.
    EXPECT_FALSE(bsn.getListForumTypeWithResponseObject({{QStringLiteral("data"), QJsonObject()}}).has_value());
    const auto emptyTypes = bsn.getListForumTypeWithResponseObject({{QStringLiteral("data"), QJsonArray()}});
    ASSERT_TRUE(emptyTypes.has_value());
    EXPECT_TRUE(emptyTypes->isEmpty());

    const auto page = bsn.getExhNewsPageWithResponseObject(replyFixture(QStringLiteral("getExhNewsPage")));
    // The && order matters, since page must hold a value before its members are read. Presence
    // does not mean entries: first() below also needs at least one item in top, which the fixture
    // has to supply.
    ASSERT_TRUE(page && page->top && page->list);
    EXPECT_EQ(page->top->first().title, QStringLiteral("头条新闻"));

    const auto contacts = bsn.getContactsExWithResponseObject(replyFixture(QStringLiteral("getContactsEx")));
    ASSERT_TRUE(contacts && contacts->dlist);
    EXPECT_EQ(contacts->dlist->size(), 2);
    ASSERT_TRUE(contacts->dlist->first().usercard.has_value());
    // Reads through three levels, from the outer record to the first dlist entry to its usercard,
    // to show that nested records are filled and not merely present.
    EXPECT_EQ(contacts->dlist->first().usercard->mobile, QStringLiteral("13800000001"));
}

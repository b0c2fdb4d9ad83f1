// The status lists' query form, row texts and cell layout.
#include "core/model/RecordMapper.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

namespace {
// Unpacks the JSON text that the form carries in p.q.k, so the tests can compare single values
// instead of the order of keys in the text.
QJsonObject queryOf(const HttpParams &params)
{
    return QJsonDocument::fromJson(params.value(QStringLiteral("p.q.k")).toString().toUtf8()).object();
}
} // namespace

TEST(ExhibitionRowsTest, SavedRegionAndIndustryFallBackToAll)
{
    struct Case
    {
        const char *name;
        QVariant saved;
        int expected;
    };
    const Case cases[] = {
        {"nothing saved", QVariant(), -1},
        {"empty array", QVariantList{}, -1},
        {"region 12", QVariantList{QStringLiteral("12"), QStringLiteral("上海")}, 12},
        {"all", QVariantList{QStringLiteral("-1"), QStringLiteral("全部")}, -1},
        {"not a number", QVariantList{QStringLiteral("abc"), QStringLiteral("x")}, -1},
        {"a plain text, not an array", QStringLiteral("12"), -1},
    };
    for (const Case &c : cases) {
        UserDefaults::standard().clear();
        // An invalid variant means that the key stays absent, which is a different case from a
        // saved empty list.
        if (c.saved.isValid())
            UserDefaults::standard().setValue(QStringLiteral("checkedCities"), c.saved);
        EXPECT_EQ(ExhibitionRows::savedChoice(QStringLiteral("checkedCities")), c.expected) << c.name;
    }
    // The settings are shared by the whole process, so they are emptied again for the tests that
    // follow.
    UserDefaults::standard().clear();
}

TEST(ExhibitionRowsTest, SearchFormCarriesTheQueryAsJsonAndPagesByFive)
{
    UserDefaults::standard().clear();
    UserDefaults::standard().setValue(QStringLiteral("checkedTypes"), QVariantList{QStringLiteral("7"), QStringLiteral("纺织")});
    const HttpParams params = ExhibitionRows::searchParams(ExhibitionRows::statusQuery(3), 2);
    const QJsonObject query = queryOf(params);
    EXPECT_EQ(query.value(QStringLiteral("status")).toInt(), 3);
    EXPECT_EQ(query.value(QStringLiteral("city_id")).toInt(), -1);
    EXPECT_EQ(query.value(QStringLiteral("type_id")).toInt(), 7);
    // toString() gives an empty text for a missing key as well, so the key's presence is checked
    // first. The loop over the empty fields below does the same.
    ASSERT_TRUE(query.contains(QStringLiteral("k")));
    EXPECT_EQ(query.value(QStringLiteral("k")).toString(), QString());
    EXPECT_EQ(params.value(QStringLiteral("p.q.no")).toString(), QStringLiteral("2"));
    EXPECT_EQ(params.value(QStringLiteral("p.q.size")).toString(), QStringLiteral("5"));
    for (const char *key : {"p.q.sort", "p.q.ts", "p.q.lon", "p.q.lat"}) {
        ASSERT_TRUE(params.contains(QLatin1String(key))) << key;
        EXPECT_EQ(params.value(QLatin1String(key)).toString(), QString()) << key;
    }
    UserDefaults::standard().clear();
}

TEST(ExhibitionRowsTest, DatesDropTheMillisecondsInTheDeviceZone)
{
    const QTimeZone utc = QTimeZone::utc();
    // 1451606400000 ms is midnight UTC on 1 January 2016, so one millisecond less already belongs
    // to the day before. Eight hours earlier is the same midnight in UTC+8.
    EXPECT_EQ(ExhibitionRows::dateText(1451606400000LL, utc), QStringLiteral("2016/01/01"));
    EXPECT_EQ(ExhibitionRows::dateText(1451606400000LL - 1, utc), QStringLiteral("2015/12/31"));
    EXPECT_EQ(ExhibitionRows::dateText(1451606400000LL - 8 * 3600 * 1000, QTimeZone(8 * 3600)), QStringLiteral("2016/01/01"));
}

TEST(ExhibitionRowsTest, PavilionNamesItsCityOnlyWhenItDoesNotAlready)
{
    // The pavilion's name already contains the city, so no brackets follow and the text ends in a
    // space. The second case lacks the city and gets it in brackets; the third has no city to add
    // and ends like the first.
    EXPECT_EQ(ExhibitionRows::pavilionText(QStringLiteral("上海新国际博览中心"), QStringLiteral("上海")),
              QStringLiteral("展馆: 上海新国际博览中心 "));
    EXPECT_EQ(ExhibitionRows::pavilionText(QStringLiteral("国家会展中心"), QStringLiteral("上海")),
              QStringLiteral("展馆: 国家会展中心 (上海)"));
    EXPECT_EQ(ExhibitionRows::pavilionText(QStringLiteral("国家会展中心"), QString()), QStringLiteral("展馆: 国家会展中心 "));
}

TEST(ExhibitionRowsTest, CellsFollowTheScreenWidth)
{
    // Set before the cell is built, since its layout depends on the screen width. At 320 the title
    // ends at 92 + 218 = 310 and the status at 200 + 110 = 310, both 10 short of the edge.
    PhoneScreen::setSize(320, 568);
    KIVExhibitionTableViewCell cell(QStringLiteral("cell"));
    EXPECT_EQ(cell.titleLabel()->geometry(), QRect(92, 5, 218, 40));
    EXPECT_EQ(cell.statusLabel()->geometry(), QRect(200, 65, 110, 20));
    EXPECT_TRUE(cell.titleLabel()->wordWrap());
    // The status text lies over the right end of the second detail line, drawn on top.
    EXPECT_TRUE(cell.statusLabel()->geometry().intersects(cell.subtitleLabel01()->geometry()));
    // Qt draws sibling widgets in the order of the child list, so the later index means that the
    // status lies on top.
    const QWidgetList order = cell.contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    EXPECT_GT(order.indexOf(cell.statusLabel()), order.indexOf(cell.subtitleLabel01()));

    KIVExhibitionTableViewCell01 compact;
    EXPECT_FALSE(compact.imageView()->image().isNull()) << "the compact row starts with the default picture";
    EXPECT_EQ(compact.titleLabel()->geometry(), QRect(82, 5, 226, 40));

    // At 375 the picture takes 375 - 20 = 355, and the status again ends 10 before the edge: 255 +
    // 110 = 365.
    PhoneScreen::setSize(375, 667);
    KIVExhTableViewCell card;
    EXPECT_EQ(card.imageView()->geometry(), QRect(10, 10, 355, 177));
    EXPECT_EQ(card.statusLabel()->geometry(), QRect(255, 257, 110, 20));
    // Puts back the size the other tests count on, as it too is shared by the process.
    PhoneScreen::setSize(320, 568);
}

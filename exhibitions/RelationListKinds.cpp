/*
 * Maps a kind number to its title, row height, request and rows. One load passes the same kind
 * through requestParams, send and rowsOfReply in that order, with the caller carrying the form and
 * the reply between them. The functions keep no list state and take a plain int, so each copes
 * with a number outside the enum in its own way.
 */
#include "exhibitions/RelationListKinds.h"

#include <QDateTime>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "exhibitions/ExhibitionRows.h"

namespace {
using namespace RelationListKinds;

// Takes milliseconds and drops the part below a second. The zone decides the day: 1704038400000 is
// 2023.12.31 in UTC but 2024.01.01 at UTC+8.
QString exhibitionDates(qint64 start, qint64 end, const QTimeZone &zone)
{
    auto day = [&zone](qint64 ms) {
        return QDateTime::fromSecsSinceEpoch(ms / 1000, zone).toString(QStringLiteral("yyyy.MM.dd"));
    };
    return QStringLiteral("%1 ~ %2").arg(day(start), day(end));
}

// Shared by the kinds whose reply decodes to an optional page record with an optional list. A
// missing record gives a total of 0 and a missing list gives no rows, so neither is dereferenced
// unchecked.
template <class PageRecord, class Fill>
Page pageOf(const std::optional<PageRecord> &record, Fill fill)
{
    Page page;
    page.total = record ? record->total : 0;
    if (record && record->list)
        for (const auto &item : *record->list)
            page.rows << fill(item);
    return page;
}

// Gives the kinds that open kExhibitorScreen the same four keys; a caller passes 0 for an id it
// does not have.
QVariantMap exhibitorTarget(int eeId, int enterpriseId, int fromUserId, int operationFlag)
{
    return {{QStringLiteral("ee_id"), eeId},
            {QStringLiteral("enterprise_id"), enterpriseId},
            {QStringLiteral("from_user_id"), fromUserId},
            {QStringLiteral("operationFlag"), operationFlag}};
}

const QString kExhibitorScreen = QStringLiteral("KIVExhibitorDetailViewController");
} // namespace

bool RelationListKinds::isKnown(int kind)
{
    // Relies on the enum running without gaps. A kind added at the end has to move this upper
    // bound and needs an entry in the titles array.
    return kind >= Pavilions && kind <= FollowedExhibitors;
}

QString RelationListKinds::title(int kind)
{
    static const char *const titles[] = {"展馆", "展会", "展商", "展品", "展商列表", "关注的展商"};
    // The kind is the index into the array, so the titles must stay in enum order, and the check
    // keeps the index within bounds.
    return isKnown(kind) ? QString::fromUtf8(titles[kind]) : QString();
}

int RelationListKinds::rowHeight(int kind)
{
    switch (kind) {
    case Booths:
        return 70;
    case FollowedExhibitors:
        return 60;
    // Unknown kinds get this height too.
    default:
        return 100;
    }
}

bool RelationListKinds::isPaged(int kind)
{
    return isKnown(kind) && kind != FollowedExhibitors;
}

HttpParams RelationListKinds::requestParams(int kind, int page, const QString &keyword, int exhibitionId, int exhType)
{
    HttpParams params{{QStringLiteral("p.q.k"), keyword}};
    // Leaves before the paging fields are added, so page, exhibitionId and exhType have no effect
    // for this kind.
    if (kind == FollowedExhibitors) {
        params.insert(QStringLiteral("p.q.ts"), QStringLiteral("0"));
        return params;
    }
    params.insert(QStringLiteral("p.q.no"), QString::number(page));
    params.insert(QStringLiteral("p.q.size"), QString::number(kPageSize));
    if (kind == Pavilions || kind == Exhibitions)
        for (const char *key : {"p.q.sort", "p.q.ts", "p.q.lon", "p.q.lat"})
            params.insert(QLatin1String(key), QString());
    // The only kind that uses exhibitionId and exhType.
    if (kind == Booths) {
        params.insert(QStringLiteral("p.id"), QString::number(exhibitionId));
        params.insert(QStringLiteral("p.int1"), QString::number(exhType));
    }
    return params;
}

void RelationListKinds::send(int kind, const HttpParams &params, HttpSuccess success, HttpFailure failure)
{
    HttpUtil &http = HttpUtil::sharedManager();
    // One case runs per call, so each callback is moved from at most once.
    switch (kind) {
    case Pavilions:
        return http.searchPavilion(params, std::move(success), std::move(failure));
    case Exhibitions:
        return http.searchExhibition(params, std::move(success), std::move(failure));
    case Exhibitors:
        return http.searchExhibitor(params, std::move(success), std::move(failure));
    case Products:
        return http.searchProduct(params, std::move(success), std::move(failure));
    case Booths:
        return http.searchBoothByExhibitionId(params, std::move(success), std::move(failure));
    case FollowedExhibitors:
        return http.getListFollowedEnterprise(params, std::move(success), std::move(failure));
    // Neither callback runs for an unknown kind, so a caller waiting for an answer has to check
    // isKnown first.
    default:
        return;
    }
}

RelationListKinds::Page RelationListKinds::rowsOfReply(int kind, const QJsonObject &reply, const QTimeZone &zone)
{
    const UtilBsn &bsn = UtilBsn::sharedUtilBsn();
    using ExhibitionRows::pictureUrl;
    switch (kind) {
    case Pavilions:
        return pageOf(bsn.searchPavilionWithResponseObject(reply), [](const Pavilion4List &r) {
            return Row{r.name, r.address, {}, pictureUrl(r.pic), QStringLiteral("KIVPavilionDetailViewController"),
                       {{QStringLiteral("pavilionId"), r.lId}}};
        });
    case Exhibitions:
        // The zone is captured by reference, which holds because pageOf runs the lambda before it
        // returns.
        return pageOf(bsn.searchExhibitionWithResponseObject(reply), [&zone](const Exhibition4List &r) {
            return Row{r.name, exhibitionDates(r.startdate, r.enddate, zone), r.pavilion, pictureUrl(r.pic),
                       QStringLiteral("KIVExhibitionDetailViewController"), {{QStringLiteral("exhibitionId"), r.lId}}};
        });
    case Exhibitors:
        return pageOf(bsn.searchExhibitorWithResponseObject(reply), [](const Exhibitor4List &r) {
            return Row{r.name, r.address, {}, pictureUrl(r.logo), kExhibitorScreen, exhibitorTarget(r.lId, 0, 0, 0)};
        });
    case Products:
        return pageOf(bsn.searchProductWithResponseObject(reply), [](const Product4List &r) {
            return Row{r.name, r.exhibitor_name, {}, pictureUrl(r.pic), QStringLiteral("KIVProductDetailViewController"),
                       {{QStringLiteral("from_user_id"), 0}, {QStringLiteral("productId"), r.lId}, {QStringLiteral("operationFlag"), 1}}};
        });
    case Booths:
        return pageOf(bsn.searchBoothByExhibitionIdWithResponseObject(reply), [](const Booth4List &r) {
            // The target is the exhibitor, by ee_id, not the booth; the booth number travels as an
            // additional key.
            QVariantMap target = exhibitorTarget(r.ee_id, 0, 0, 1);
            target.insert(QStringLiteral("booth_no"), r.booth_no);
            return Row{r.exhibitor, QStringLiteral("展位号: %1").arg(r.booth_no), {}, pictureUrl(r.logo), kExhibitorScreen, target};
        });
    // This reply decodes to a plain list without a page record, so pageOf does not fit. The total
    // stays unset, which differs from the 0 that a missing page record gives.
    case FollowedExhibitors: {
        Page page;
        for (const FollowedExhibitor4List &r : bsn.getListFollowedEnterpriseWithResponseObject(reply))
            page.rows << Row{r.name, {}, {}, pictureUrl(r.logo), kExhibitorScreen,
                             exhibitorTarget(r.ee_id, r.enterprise_id, r.from_user_id, 2)};
        return page;
    }
    // An unknown kind gives no rows and an unset total.
    default:
        return {};
    }
}

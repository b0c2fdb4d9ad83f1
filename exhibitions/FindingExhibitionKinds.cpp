/*
 * Turns a numeric kind into its title, its request fields and the rows read from its reply, and
 * turns a billboard into the screen it opens. It keeps no state. Rows of exhibitions and booths
 * are built here because they carry other data or lead elsewhere; the other known kinds reuse the
 * rows of RelationListKinds. The kind given to rowsOfReply() must be the one the request was made
 * for, since it alone decides how the reply is read.
 */
#include "exhibitions/FindingExhibitionKinds.h"

#include "core/model/UtilBsn.h"
#include "exhibitions/BillboardTargets.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"

bool FindingExhibitionKinds::isKnown(int kind)
{
    // Relies on Pavilions being the lowest value of Kind and Booths the highest.
    return kind >= Pavilions && kind <= Booths;
}

QString FindingExhibitionKinds::title(int kind)
{
    switch (kind) {
    case Pavilions:
    case Exhibitors:
    case Products:
        return RelationListKinds::title(kind);
    case Booths:
        return QStringLiteral("参展商及展位");
    default:
        return {};
    }
}

HttpParams FindingExhibitionKinds::requestParams(int kind, int page, const QString &keyword, int exhibitionId)
{
    // The removal below is not tied to one kind, so no request built here carries p.int1.
    HttpParams params = RelationListKinds::requestParams(kind, page, keyword, exhibitionId, 0);
    // The booths of the whole exhibition, of every category.
    params.remove(QStringLiteral("p.int1"));
    return params;
}

FindingExhibitionKinds::Page FindingExhibitionKinds::rowsOfReply(int kind, const QJsonObject &reply, const QTimeZone &zone)
{
    Page page;
    if (kind == Exhibitions) {
        const auto record = UtilBsn::sharedUtilBsn().searchExhibitionWithResponseObject(reply);
        // A reply that gives no record counts as total 0 with no rows.
        page.total = record ? record->total : 0;
        if (record && record->list)
            for (const Exhibition4List &exh : *record->list) {
                Row row;
                row.exhibition = exh;
                row.row.title = exh.name;
                // With an unknown status the exhibition is still listed by name, but its row gets
                // no screen to open.
                if (ExhibitionStatus::isKnown(exh.status)) {
                    row.row.screen = QStringLiteral("KIVSceneViewController");
                    row.row.properties = {{QStringLiteral("exhibitionId"), exh.lId}};
                }
                page.rows << row;
            }
        return page;
    }
    if (kind == Booths) {
        const auto record = UtilBsn::sharedUtilBsn().searchBoothByExhibitionIdWithResponseObject(reply);
        page.total = record ? record->total : 0;
        // A booth row opens its exhibitor by ee_id, with the other two ids sent as 0.
        if (record && record->list)
            for (const Booth4List &booth : *record->list)
                page.rows << Row{{booth.exhibitor, booth.booth_no, {}, ExhibitionRows::pictureUrl(booth.logo),
                                  QStringLiteral("KIVExhibitorDetailViewController"),
                                  {{QStringLiteral("ee_id"), booth.ee_id},
                                   {QStringLiteral("enterprise_id"), 0},
                                   {QStringLiteral("from_user_id"), 0}}},
                                 std::nullopt};
        return page;
    }
    // An unknown kind leaves with the total unset, unlike the 0 of a reply that gave no record.
    if (!isKnown(kind))
        return page;
    const RelationListKinds::Page same = RelationListKinds::rowsOfReply(kind, reply, zone);
    page.total = same.total;
    for (const RelationListKinds::Row &row : same.rows)
        page.rows << Row{row, std::nullopt};
    return page;
}

std::optional<FindingExhibitionKinds::Target> FindingExhibitionKinds::billboardTarget(const Billboard &billboard)
{
    if (billboard.page_id != 1)
        return std::nullopt;
    const int exhibitionId = BillboardTargets::targetId(billboard, "exh_id");
    switch (BillboardTargets::targetId(billboard, "status")) {
    case ExhibitionStatus::kEnded:
    case ExhibitionStatus::kRunning:
        return Target{QStringLiteral("KIVSceneViewController"), exhibitionId};
    case ExhibitionStatus::kComing:
        return Target{QStringLiteral("KIVExhibitionDetailViewController"), exhibitionId};
    default:
        return std::nullopt;
    }
}

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

#include "core/model/Records.h"
#include "core/net/HttpTypes.h"
#include "exhibitions/RelationListKinds.h"

// The kinds of the finding-exhibition page: pavilions, exhibitions, exhibitors, products
// and the exhibitors with booths of one exhibition. They ask the back end as the relation
// list's kinds do, with these differences: the titles, the booth list sends no category,
// an exhibition opens its hub and a booth shows only its number.
namespace FindingExhibitionKinds {
enum Kind { Pavilions = 0, Exhibitions = 1, Exhibitors = 2, Products = 3, Booths = 4 };
inline constexpr int kPageSize = 5;

bool isKnown(int kind);
// "展馆", none for exhibitions, "展商", "展品", "参展商及展位"; none for other kinds.
QString title(int kind);
HttpParams requestParams(int kind, int page, const QString &keyword, int exhibitionId);

struct Row
{
    RelationListKinds::Row row;
    // Exhibitions only: the record, whose row shows its status.
    std::optional<Exhibition4List> exhibition;
};
struct Page
{
    QList<Row> rows;
    std::optional<qint64> total;
};
Page rowsOfReply(int kind, const QJsonObject &reply, const QTimeZone &zone = QTimeZone::systemTimeZone());

// What a billboard of the exhibitions' carousel opens: a billboard of place 1 with target
// status 2 or 4 the hub, with 3 the exhibition detail, each for its "exh_id"; nothing else.
struct Target
{
    QString screen;
    int exhibitionId = 0;
};
std::optional<Target> billboardTarget(const Billboard &billboard);
} // namespace FindingExhibitionKinds

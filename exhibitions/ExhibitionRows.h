#pragma once

#include <QString>
#include <QTimeZone>

#include "core/model/Records.h"
#include "core/net/HttpTypes.h"

class KIVExhibitionTableViewCell;

// How the exhibition lists ask for their rows and write them.
namespace ExhibitionRows {
// The region or industry saved under "checkedCities" / "checkedTypes": the first element
// of the saved array as a number, -1 (all) when nothing usable is saved.
int savedChoice(const QString &key);

// The query of a status list: the saved region and industry, no keyword.
Query4Exh statusQuery(int status);
// The form of one page: the query's JSON text in "p.q.k", the page and its size, and the
// other query keys empty.
HttpParams searchParams(const Query4Exh &query, int page, int pageSize = 5);

// A time in milliseconds as a date ("yyyy/MM/dd" unless another format is given), in the
// given zone.
QString dateText(qint64 msecs, const QTimeZone &zone, const QString &format = QStringLiteral("yyyy/MM/dd"));
// "展馆: <pavilion> " when the pavilion names its city (or no city is known), otherwise
// "展馆: <pavilion> (<city>)".
QString pavilionText(const QString &pavilion, const QString &city);
// The base address joined to a record's relative picture path with "/".
QString pictureUrl(const QString &path);

// Fills the standard row from a record; the status text is left alone.
void fillCell(KIVExhibitionTableViewCell *cell, const Exhibition4List &record, const QTimeZone &zone);

// How the search results and the lists that follow them show the pavilion.
enum class PavilionLine { WithCity, PavilionOnly };
// Fills the row of a search result: "yyyy.MM.dd ~ yyyy.MM.dd", and the status text of the
// three known codes (none for any other).
void fillSearchedCell(KIVExhibitionTableViewCell *cell, const Exhibition4List &record, const QTimeZone &zone,
                      PavilionLine pavilion = PavilionLine::WithCity);
} // namespace ExhibitionRows

/*
 * Turns the saved filter into a request form and the records of the reply into row text. The
 * request side reads the saved region and industry, puts them with a status into a query, and
 * writes that query as JSON into one form field beside the paging fields. The display side has two
 * layers: a standard fill for title, pavilion, dates and picture, and a search-style fill that
 * runs it first and then overwrites parts. Nothing is kept between calls.
 */
#include "exhibitions/ExhibitionRows.h"

#include <QDateTime>
#include <QLabel>

#include "core/model/RecordMapper.h"
#include "core/util/AppConfig.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"

int ExhibitionRows::savedChoice(const QString &key)
{
    const QVariant value = UserDefaults::standard().value(key);
    // Only a saved array counts; a text would otherwise read as a list of its characters.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return -1;
    const QVariantList saved = value.toList();
    if (saved.isEmpty())
        return -1;
    bool ok = false;
    // Going through text lets numbers and numeric strings read alike: [12] and [" 12 "] both give
    // 12, while ["abc"] fails the conversion and gives -1.
    const int id = saved.constFirst().toString().trimmed().toInt(&ok);
    return ok ? id : -1;
}

Query4Exh ExhibitionRows::statusQuery(int status)
{
    Query4Exh query;
    query.status = status;
    // The saved filter is read at the moment of the call, so a query built earlier does not follow
    // a later change of the filter.
    query.city_id = savedChoice(QStringLiteral("checkedCities"));
    query.type_id = savedChoice(QStringLiteral("checkedTypes"));
    query.k = QStringLiteral("");
    return query;
}

HttpParams ExhibitionRows::searchParams(const Query4Exh &query, int page, int pageSize)
{
    return HttpParams{
        {QStringLiteral("p.q.k"), QString::fromUtf8(RecordMapper::toJsonText(query))},
        {QStringLiteral("p.q.no"), QString::number(page)},
        {QStringLiteral("p.q.size"), QString::number(pageSize)},
        {QStringLiteral("p.q.sort"), QString()},
        {QStringLiteral("p.q.ts"), QString()},
        {QStringLiteral("p.q.lon"), QString()},
        {QStringLiteral("p.q.lat"), QString()},
    };
}

// The zone decides which day is shown: 1700000000999 becomes second 1700000000, which is
// 2023/11/14 in UTC but 2023/11/15 at UTC+8.
QString ExhibitionRows::dateText(qint64 msecs, const QTimeZone &zone, const QString &format)
{
    // Whole seconds, the remainder dropped, as the back end's clients always did.
    return QDateTime::fromSecsSinceEpoch(msecs / 1000, zone).toString(format);
}

QString ExhibitionRows::pavilionText(const QString &pavilion, const QString &city)
{
    if (city.isEmpty() || pavilion.contains(city))
        return QStringLiteral("展馆: %1 ").arg(pavilion);
    // The two-argument arg fills both places in one pass, so a "%2" inside the pavilion's own text
    // is not taken for the city's place.
    return QStringLiteral("展馆: %1 (%2)").arg(pavilion, city);
}

QString ExhibitionRows::pictureUrl(const QString &path)
{
    return AppConfig::baseUrl() + QLatin1Char('/') + path;
}

void ExhibitionRows::fillCell(KIVExhibitionTableViewCell *cell, const Exhibition4List &record, const QTimeZone &zone)
{
    cell->titleLabel()->setText(record.name);
    cell->subtitleLabel()->setText(pavilionText(record.pavilion, record.city));
    cell->subtitleLabel01()->setText(
        QStringLiteral("时间: %1 - %2").arg(dateText(record.startdate, zone), dateText(record.enddate, zone)));
    cell->imageView()->setImageWithUrl(pictureUrl(record.pic), ExhibitionStyle::image(QStringLiteral("icon_image_default")));
}

void ExhibitionRows::fillSearchedCell(KIVExhibitionTableViewCell *cell, const Exhibition4List &record,
                                      const QTimeZone &zone, PavilionLine pavilion)
{
    // The standard fill has to come first, because the lines below overwrite its dates and, for
    // PavilionOnly, its pavilion line. Title and picture stay as it set them.
    fillCell(cell, record, zone);
    if (pavilion == PavilionLine::PavilionOnly)
        cell->subtitleLabel()->setText(record.pavilion);
    const QString format = QStringLiteral("yyyy.MM.dd");
    cell->subtitleLabel01()->setText(
        QStringLiteral("%1 ~ %2").arg(dateText(record.startdate, zone, format), dateText(record.enddate, zone, format)));
    // A reused row must not keep the status of the exhibition it showed before.
    cell->statusLabel()->setText(ExhibitionStatus::tabTitle(record.status));
}

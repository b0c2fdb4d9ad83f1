/*
 * Turns the ticket list's state into plain data: the query for a page of tickets, the validity
 * line of a ticket, and the property map that opens its detail screen. The map reuses the validity
 * line, so the list and the detail can show the same dates.
 */
#include "services/TicketRows.h"

#include <QDateTime>

#include "core/model/Records.h"
#include "core/util/QrPayload.h"

namespace TicketRows {

HttpParams pageParams(qint64 tab, int page)
{
    const QString empty = QStringLiteral("");
    // Page 2 of the expired tab asks for "p.q.no" = 2 and "p.q.opt" = 1 + 1 = 2, five tickets to a
    // page.
    return HttpParams{{QStringLiteral("p.q.no"), QString::number(page)},
                      {QStringLiteral("p.q.size"), QStringLiteral("5")},
                      {QStringLiteral("p.q.opt"), QString::number(tab + 1)},
                      {QStringLiteral("p.q.k"), empty},
                      {QStringLiteral("p.q.sort"), empty},
                      {QStringLiteral("p.q.ts"), empty},
                      {QStringLiteral("p.q.lon"), empty},
                      {QStringLiteral("p.q.lat"), empty}};
}

QString validityText(const ExhTicketDetail &ticket, const QTimeZone &zone)
{
    const auto day = [&zone](qint64 ms) {
        // The zone decides the day: 1704038400000 ms is 2023.12.31 in UTC but 2024.01.01 at UTC+8.
        return QDateTime::fromSecsSinceEpoch(ms / 1000, zone).toString(QStringLiteral("yyyy.MM.dd"));
    };
    return QStringLiteral("有效期: %1 - %2").arg(day(ticket.startdate), day(ticket.enddate));
}

QVariantMap detailProperties(const ExhTicketDetail &ticket, qint64 tab, const QTimeZone &zone)
{
    return QVariantMap{{QStringLiteral("exhibitionId"), ticket.exh_id},
                       {QStringLiteral("lId"), ticket.lId},
                       {QStringLiteral("actionId"), int(QrPayload::Ticket)},
                       {QStringLiteral("myTitle"), ticket.exh_name},
                       {QStringLiteral("dateTitle"), validityText(ticket, zone)},
                       {QStringLiteral("operationFlag"), tab == Expired ? 2 : 1}};
}

} // namespace TicketRows

#pragma once

#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include "core/net/HttpTypes.h"

struct ExhTicketDetail;

// What the ticket list asks for and what its rows and the ticket detail show, without
// widgets.
namespace TicketRows {
enum Tab { Valid = 0, Expired = 1 };

// One page of "/pageExhTicket": "p.q.opt" is the tab + 1, the other query keys empty.
HttpParams pageParams(qint64 tab, int page);
// "有效期: yyyy.MM.dd - yyyy.MM.dd" from the millisecond times, in the zone given.
QString validityText(const ExhTicketDetail &ticket, const QTimeZone &zone);
// The ticket detail's properties for a ticket opened from a tab.
QVariantMap detailProperties(const ExhTicketDetail &ticket, qint64 tab, const QTimeZone &zone);
} // namespace TicketRows

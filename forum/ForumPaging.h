#pragma once

#include <QJsonObject>
#include <QObject>

#include <functional>

#include "core/net/HttpTypes.h"
#include "ui/PagedListLoader.h"

class HttpUtil;

// Sends the pages of the forum's lists through one path: the page fields are added from the
// ticket, a reply is used only while its screen lives and its ticket is current, a non-zero
// "code" shows the business-error alert and keeps the rows, and the loader hears how the
// page ended.
namespace ForumPaging {
using Send = void (HttpUtil::*)(const HttpParams &, HttpSuccess, HttpFailure);

// What the screen made of a page with code 0: the rows it lists now, the rows the page
// brought and the back end's total.
struct Applied
{
    qsizetype rowCount = 0;
    qsizetype pageRows = 0;
    qint64 total = 0;
};
using Apply = std::function<Applied(const PagedListLoader::Ticket &ticket, const QJsonObject &reply)>;

// `owner` owns `loader`; nothing of either is touched once `owner` is gone.
void request(QObject *owner, PagedListLoader *loader, const PagedListLoader::Ticket &ticket, Send send,
             const HttpParams &query, Apply apply);
} // namespace ForumPaging

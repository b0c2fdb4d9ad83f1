/*
 * Maps a notice kind to its title, list request and page address. Kinds without a list or page get
 * an empty string, and send() does nothing for them, so neither callback runs; callers that wait
 * for a reply should ask hasList() first.
 */
#include "services/NoticeKinds.h"

#include <QDateTime>

#include "core/net/HttpUtil.h"
#include "services/DetailPages.h"

QString NoticeKinds::title(int kind)
{
    switch (kind) {
    case Exhibition:
        return QStringLiteral("展会消息");
    case Exhibitor:
        return QStringLiteral("展商通知");
    case Platform:
        return QStringLiteral("朗汇消息");
    default:
        return {};
    }
}

bool NoticeKinds::hasList(int kind)
{
    return kind == Exhibition || kind == Exhibitor;
}

void NoticeKinds::send(int kind, int page, HttpSuccess success, HttpFailure failure)
{
    const HttpParams params{{QStringLiteral("p.q.no"), QString::number(page)},
                            {QStringLiteral("p.q.size"), QString::number(kPageSize)}};
    if (kind == Exhibition)
        HttpUtil::sharedManager().getPageExhNotice(params, std::move(success), std::move(failure));
    else if (kind == Exhibitor)
        HttpUtil::sharedManager().getPageExhibitorNotice(params, std::move(success), std::move(failure));
}

QString NoticeKinds::pageUrl(int kind, int noticeId)
{
    if (kind == Exhibition)
        return DetailPages::appPageUrl(QStringLiteral("getExhNotice"), noticeId);
    if (kind == Exhibitor)
        return DetailPages::appPageUrl(QStringLiteral("getExhibitorNotice"), noticeId);
    return {};
}

QString NoticeKinds::timeText(qint64 ms, const QTimeZone &zone)
{
    // The integer division drops the milliseconds: 90500 becomes 90 seconds, written in UTC as
    // "1970/01/01 00:01".
    return QDateTime::fromSecsSinceEpoch(ms / 1000, zone).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

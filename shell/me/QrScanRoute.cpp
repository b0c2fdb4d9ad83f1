/*
 * Turns a scanned text into a route value, without opening a screen or sending a request itself. A
 * text that QrPayload can read is split into fields and judged by forPayload; other text passes
 * only as a web address. The scan mode is looked at before the payload's action. A required number
 * that is missing or malformed gives Reject, or ResumeScan when checking in.
 */
#include "shell/me/QrScanRoute.h"

#include <QUrl>

#include "core/util/AppConfig.h"
#include "core/util/UrlEncodeAndDecodeUtilBsn.h"
#include "core/util/QrPayload.h"

namespace {
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QrScanRoute route(QrScanRoute::Kind kind)
{
    QrScanRoute r;
    r.kind = kind;
    return r;
}
} // namespace

QrScanRoute QrScanRoute::forText(const QString &scanned, int dActionOpt, int lId)
{
    const std::optional<QString> plain = QrPayload::readPlain(scanned);
    if (plain)
        return forPayload(QrPayload::fields(*plain), dActionOpt, lId);
    // Reached in each scan mode, so a plain web address gives a WebPage route even while checking
    // in. Strict parsing makes malformed text invalid instead of repairing it.
    const QUrl url(scanned.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url))
        return route(Reject);
    QrScanRoute r = route(WebPage);
    r.title = QStringLiteral("内容");
    r.url = url.toString(QUrl::FullyEncoded);
    return r;
}

QrScanRoute QrScanRoute::forPayload(const QMap<QString, QString> &payload, int dActionOpt, int lId)
{
    const auto intValue = [&payload](const char *key) { return QrPayload::checkedInt(payload.value(QLatin1String(key))); };
    const std::optional<int> userId = intValue("userid");

    if (dActionOpt == 1) {
        // Here a userid of 0 counts as no person, whereas the person card below accepts any
        // readable number. With userid 1024 and lId 7 the form becomes p.id = 1024 and p.id1 = 7.
        if (!userId || *userId == 0)
            return route(ResumeScan);
        QrScanRoute r = route(VerifyCheckin);
        r.userId = *userId;
        r.form = {{QStringLiteral("p.id"), QString::number(*userId)}, {QStringLiteral("p.id1"), QString::number(lId)}};
        return r;
    }
    if (dActionOpt != 0)
        return route(Nothing);

    // A missing or unreadable action is taken as 0 and is not rejected for being unreadable.
    switch (intValue("action").value_or(0)) {
    case QrPayload::Exhibitor: {
        const std::optional<int> id = intValue("id");
        if (!id)
            return route(Reject);
        QrScanRoute r = route(Exhibitor);
        r.id = *id;
        return r;
    }
    case QrPayload::PersonCard: {
        if (!userId)
            return route(Reject);
        QrScanRoute r = route(PersonCard);
        r.userId = *userId;
        return r;
    }
    case QrPayload::Ticket: {
        const std::optional<int> id = intValue("id");
        if (!id)
            return route(Reject);
        QrScanRoute r = route(VerifyTicket);
        r.id = *id;
        r.form = {{QStringLiteral("p.id"), QString::number(*id)}};
        return r;
    }
    case QrPayload::PointCard: {
        const std::optional<int> activity = intValue("act_id");
        const std::optional<int> exhibitor = intValue("ee_id");
        if (!activity || !exhibitor)
            return route(Reject);
        QrScanRoute r = route(WebPage);
        r.title = QStringLiteral("抽奖活动");
        // arg() applies to the literal alone, before the base address is joined on, so a percent
        // sign in that address is never taken for a placeholder.
        r.url = AppConfig::baseUrl() + QStringLiteral("app/collectPointCard?p.id1=%1&p.id2=%2")
                    .arg(UrlEncodeAndDecodeUtilBsn::encodeString(QString::number(*activity)),
                         UrlEncodeAndDecodeUtilBsn::encodeString(QString::number(*exhibitor)));
        return r;
    }
    default:
        return route(Nothing);
    }
}

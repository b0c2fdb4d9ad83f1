/*
 * Turns a tapped billboard into an action: page_id picks the kind of target, and the JSON in o
 * supplies its address or ids. A web address goes to ExternalUrl, while the other kinds push a
 * screen by its registered name. The outcome of the tap report does not decide whether the target
 * opens.
 */
#include "exhibitions/BillboardTargets.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>

#include "core/model/RecordMapper.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/ExternalUrl.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ViewController.h"

namespace {
QJsonValue targetValue(const Billboard &billboard, const char *key)
{
    // When o is not a JSON object, toObject gives an empty one and the value comes back undefined.
    return billboard.o.toObject().value(QLatin1String(key));
}
} // namespace

int BillboardTargets::targetId(const Billboard &billboard, const char *key)
{
    return RecordMapper::toInt(targetValue(billboard, key));
}

QUrl BillboardTargets::webAddress(const Billboard &billboard)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so surrounding blanks
    // are trimmed first.
    const QUrl url(RecordMapper::toText(targetValue(billboard, "url")).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A text without a scheme, such as "shop/page", parses as a bare path; it has no host and is
    // dropped here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

void BillboardTargets::report(int billboardId)
{
    HttpUtil::sharedManager().bb(HttpParams{{QStringLiteral("p.id"), QString::number(billboardId)}},
                                 [](HttpOperation *, const QJsonObject &reply) {
                                     // The handler captures nothing, so it does not depend on the
                                     // billboard or the screen still existing when the reply
                                     // comes.
                                     const int code = replyCode(reply);
                                     if (code != kReplyCodeSuccess)
                                         KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(
                                             code, replyDesc(reply));
                                 });
}

bool BillboardTargets::open(ViewController *from, const Billboard &billboard)
{
    // Sent before the kind is looked at, so a tap on an unknown kind is reported too.
    report(billboard.lId);
    switch (billboard.page_id) {
    case WebAddress:
        if (const QUrl url = webAddress(billboard); url.isValid())
            ExternalUrl::open(url);
        else
            qWarning() << "billboard" << billboard.lId << "has no web address to open";
        // The kind is known, so the result is true even when there was no address to open.
        return true;
    case Exhibition:
        ScreenRegistry::push(from, QStringLiteral("KIVSceneViewController"),
                             {{QStringLiteral("exhibitionId"), targetId(billboard, "exh_id")}});
        return true;
    case Exhibitor:
        ScreenRegistry::push(from, QStringLiteral("KIVExhibitorDetailViewController"),
                             {{QStringLiteral("ee_id"), targetId(billboard, "ee_id")},
                              {QStringLiteral("enterprise_id"), 0},
                              {QStringLiteral("from_user_id"), 0},
                              {QStringLiteral("opt"), targetId(billboard, "p.opt")}});
        return true;
    case Product:
        ScreenRegistry::push(from, QStringLiteral("KIVProductDetailWithoutActionViewController"),
                             {{QStringLiteral("productId"), targetId(billboard, "id")}, {QStringLiteral("operationFlag"), 0}});
        return true;
    default:
        return false;
    }
}

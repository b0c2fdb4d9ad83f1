/*
 * Decides whether a reply succeeded and, when it did not, raises the alert itself, so callers just
 * stop on false.
 */
#include "cards/CardReply.h"

#include <QJsonObject>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"

namespace CardReply {

bool accepted(const QJsonObject &reply)
{
    // A reply without a readable "code" changes nothing either.
    const QJsonValue raw = reply.value(QStringLiteral("code"));
    bool readable = raw.isDouble();
    if (raw.isString())
        raw.toString().trimmed().toInt(&readable);
    // A missing or non-numeric code becomes -1, which takes the failure path below like a refusal.
    const int code = readable ? replyCode(reply) : -1;
    if (code == kReplyCodeSuccess)
        return true;
    KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
    return false;
}

} // namespace CardReply

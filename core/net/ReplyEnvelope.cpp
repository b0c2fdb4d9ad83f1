/*
 * Picks the code and the description out of a reply object and falls back to 0 or a null text when
 * the value has another type.
 */
#include "core/net/ReplyEnvelope.h"

int replyCode(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QStringLiteral("code"));
    // A text such as " 104001 " gives 104001; one that is no number gives 0, which reads as
    // success.
    if (code.isString())
        return code.toString().trimmed().toInt();
    if (code.isDouble())
        return static_cast<int>(code.toInteger());
    return 0;
}

QString replyDesc(const QJsonObject &reply)
{
    const QJsonValue desc = reply.value(QStringLiteral("desc"));
    return desc.isString() ? desc.toString() : QString();
}

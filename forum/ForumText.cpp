/*
 * Turns back-end values into display texts and picture addresses, keeping no state. Times arrive
 * in milliseconds and pass through floorSeconds() before they are formatted in the caller's zone.
 * Lengths and positions count UTF-16 units, as QString does.
 */
#include "forum/ForumText.h"

#include <QDateTime>

#include "core/util/AppConfig.h"
#include "core/util/Clock.h"
#include "core/util/UtilDateCalculate.h"

namespace {
qint64 floorSeconds(qint64 msecs)
{
    // Division truncates toward zero, so times before 1970 need a step down: -1500 gives -1 with
    // remainder -500, then -2.
    qint64 s = msecs / 1000;
    if (msecs % 1000 < 0)
        --s;
    return s;
}
} // namespace

QString ForumText::pictureUrl(const QString &path)
{
    QString relative = path.trimmed();
    // The "//" test must precede the loop below, which would turn "//host/a.png" into the relative
    // "host/a.png".
    if (relative.isEmpty() || relative.startsWith(QLatin1String("//")) || relative.contains(QLatin1String("://"))
        || relative.contains(QLatin1String("..")) || relative.contains(QLatin1Char('\\')))
        return {};
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.isEmpty())
        return {};
    QString base = AppConfig::baseUrl();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + relative;
}

QString ForumText::listDate(qint64 createtime, const QTimeZone &zone)
{
    return QDateTime::fromSecsSinceEpoch(floorSeconds(createtime), zone).toString(QStringLiteral("yyyy.MM.dd"));
}

QString ForumText::authorLine(const QString &creator, const QString &org)
{
    return creator + QLatin1Char(' ') + org;
}

QString ForumText::typeCounts(int topic, int reply)
{
    return QStringLiteral("主题: %1   回复: %2").arg(topic).arg(reply);
}

QString ForumText::anonymousAuthor(const QString &creator)
{
    return QStringLiteral("匿名: ") + creator;
}

QString ForumText::replyTime(qint64 createtime, const Clock &clock)
{
    // The formatted text carries no zone, so it is made in the zone of the same clock that
    // formateDate() receives.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(floorSeconds(createtime), clock.timeZone());
    return UtilDateCalculate::formateDate(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                          QStringLiteral("YY/MM/dd hh:mm:ss"), clock);
}

ForumText::ReplyText ForumText::replyText(const QString &toUser, const QString &cont)
{
    ReplyText out;
    if (toUser.isEmpty()) {
        out.text = QLatin1Char(' ') + cont;
        return out;
    }
    const QString lead = QStringLiteral("回复");
    out.text = lead + toUser + QStringLiteral(": ") + cont;
    // For "Li" and "ok" the text is "回复Li: ok": the blank is at 5, so the link starts at 2 and
    // covers 3 units, "Li:".
    const qsizetype blank = out.text.indexOf(QLatin1Char(' '));
    out.linkStart = int(lead.size());
    out.linkLength = int(std::max<qsizetype>(0, blank - lead.size()));
    return out;
}

QString ForumText::limitReply(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    // With limit 100 and an emoji in units 99 and 100, the cut moves back to 99. Reading at(cut)
    // stays in range because the text is longer than the limit.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

int ForumText::remainingUnits(const QString &text, int limit)
{
    return int(std::max<qsizetype>(0, limit - text.size()));
}

QString ForumText::remainingText(int remaining)
{
    return QStringLiteral("还能输入%1个字").arg(remaining);
}

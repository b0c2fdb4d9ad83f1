#pragma once

#include <QString>
#include <QTimeZone>

class Clock;

// The texts the forum screens show, made from back-end values. All of it is plain text:
// nothing here is read as markup.
namespace ForumText {
// The back end's picture address of a relative path: base address + path. Empty for an
// empty path and for anything that is not a plain relative path (a scheme, "//", "..").
QString pictureUrl(const QString &path);

// "yyyy.MM.dd" of a time in milliseconds; the milliseconds are dropped (floored), never
// rounded up into the next day.
QString listDate(qint64 createtime, const QTimeZone &zone);
// "<creator> <org>".
QString authorLine(const QString &creator, const QString &org);
// "主题: <topic>   回复: <reply>".
QString typeCounts(int topic, int reply);
// "匿名: <creator>".
QString anonymousAuthor(const QString &creator);
// The relative time of a reply ("刚刚", "5分钟前", "昨天 09:12" ...).
QString replyTime(qint64 createtime, const Clock &clock);

// A reply row's text: " <cont>" for a reply to the post, "回复<to_user>: <cont>" for an
// answer to someone, with the name and its colon (up to the first blank) in the link colour.
struct ReplyText
{
    QString text;
    int linkStart = 0;
    int linkLength = 0;
};
ReplyText replyText(const QString &toUser, const QString &cont);

// The reply writer's limit, counted in UTF-16 units.
inline constexpr int kReplyLimit = 100;
// The text cut to the limit, never inside a surrogate pair (an emoji that would straddle
// the limit is left out whole).
QString limitReply(const QString &text, int limit = kReplyLimit);
// "还能输入<n>个字" with the units still free (never below 0).
int remainingUnits(const QString &text, int limit = kReplyLimit);
QString remainingText(int remaining);
} // namespace ForumText

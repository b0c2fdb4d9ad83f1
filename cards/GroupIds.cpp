#include "cards/GroupIds.h"

#include <QRegularExpression>

namespace GroupIds {

QList<int> ids(const QString &text)
{
    // Written as token() writes them: ASCII digits, no leading zero. Anything else ("[06]",
    // other scripts' digits) is no token, as removed() and the stored-table searches see it.
    static const QRegularExpression tokenPattern(QStringLiteral("\\[(0|[1-9][0-9]{0,8})\\]"));
    QList<int> out;
    for (const QRegularExpressionMatch &m : tokenPattern.globalMatch(text))
        out << m.captured(1).toInt();
    return out;
}

bool contains(const QString &text, int groupId)
{
    return ids(text).contains(groupId);
}

QList<int> cardGroups(const QString &text)
{
    QList<int> out = ids(text);
    out.removeAll(kDefaultGroup);
    out.removeAll(kFrequent);
    return out;
}

bool isUngrouped(const QString &text)
{
    return cardGroups(text).isEmpty();
}

bool isFrequent(const QString &text)
{
    return contains(text, kFrequent);
}

QString token(int groupId)
{
    return QStringLiteral("[%1]").arg(groupId);
}

QString toggledFrequent(const QString &text)
{
    const QString mark = token(kFrequent);
    QString out = text;
    const qsizetype at = out.indexOf(mark);
    if (at < 0)
        return out + mark;
    return out.remove(at, mark.size());
}

QString assigned(const QList<int> &ticked, const QList<int> &listed, const QString &current)
{
    QList<int> ordered;
    for (int id : ticked)
        if (!ordered.contains(id))
            ordered << id;
    for (int id : cardGroups(current))
        if (!listed.contains(id) && !ordered.contains(id))
            ordered << id;
    QString out;
    for (int id : std::as_const(ordered))
        out += token(id);
    if (out.isEmpty())
        out = token(kDefaultGroup);
    if (isFrequent(current))
        out += token(kFrequent);
    return out;
}

QString appended(const QString &text, int groupId)
{
    if (contains(text, groupId))
        return text;
    // The frequent mark stays behind the group tokens.
    if (isFrequent(text))
        return toggledFrequent(text) + token(groupId) + token(kFrequent);
    return text + token(groupId);
}

QString removed(const QString &text, int groupId)
{
    // Again until none is left: taking "[1]" out of "[1[1]]" leaves a new "[1]".
    const QString mark = token(groupId);
    QString out = text;
    while (out.contains(mark))
        out.remove(mark);
    return out;
}

} // namespace GroupIds

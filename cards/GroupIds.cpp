#include "cards/GroupIds.h"

namespace GroupIds {

QList<int> ids(const QString &text)
{
    // Written as token() writes them: "[", one to nine ASCII digits with no leading zero, "]".
    // Anything else ("[06]", other scripts' digits) is no token, as removed() and the stored-table
    // searches see it. Scanned by hand: card lists ask this of every row.
    QList<int> out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'[')
            continue;
        qsizetype j = i + 1;
        int value = 0;
        while (j < n && j - i <= 9 && text[j] >= u'0' && text[j] <= u'9')
            value = value * 10 + (text[j++].unicode() - u'0');
        const qsizetype digits = j - i - 1;
        if (digits == 0 || j == n || text[j] != u']' || (digits > 1 && text[i + 1] == u'0'))
            continue;
        out << value;
        i = j;
    }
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

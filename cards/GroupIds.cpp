#include "cards/GroupIds.h"

#include <QRegularExpression>

namespace GroupIds {

QList<int> ids(const QString &text)
{
    static const QRegularExpression tokenPattern(QStringLiteral("\\[(\\d{1,9})\\]"));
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

} // namespace GroupIds

#pragma once

#include <QString>

// The name line of a person: name and job title joined by " | " (a missing one stays empty).
inline QString personNameLine(const QString &name, const QString &title)
{
    return QStringLiteral("%1 | %2").arg(name, title);
}

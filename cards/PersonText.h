#pragma once

#include <QString>

// The name line of a person: the name, then " | " and the job title when there is one.
inline QString personNameLine(const QString &name, const QString &title)
{
    return title.isEmpty() ? name : name + QStringLiteral(" | ") + title;
}

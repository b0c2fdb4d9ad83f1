#pragma once

#include <QString>
#include <QStringList>

// Texts of the shell's string keys from the application's string table (the key itself
// when the table has none). Formats take "%1", "%2" ... in order.
namespace ShellTexts {
QString text(const QString &key);
QString format(const QString &key, const QStringList &args);
} // namespace ShellTexts

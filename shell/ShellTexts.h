#pragma once

#include <QString>
#include <QStringList>

// Texts of the shell's string keys: the application's string table first, the shell's own
// Chinese texts where the table has none. Formats take "%1", "%2" ... in order.
namespace ShellTexts {
QString text(const QString &key);
QString format(const QString &key, const QStringList &args);
} // namespace ShellTexts

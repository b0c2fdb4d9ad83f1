/*
 * Joins a base address and a relative path once the path has passed the same test as written and
 * percent-decoded; a path that fails gives a null QString.
 */
#include "core/util/RelativeUrl.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
bool hasEscape(const QString &path)
{
    // "a:b" counts as having a scheme, while "a/b:c" does not, since "/" cannot stand before the
    // colon here.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
           || path.contains(QStringLiteral("..")) || scheme.match(path).hasMatch();
}
} // namespace

bool RelativeUrl::isPlainRelativePath(const QString &path)
{
    if (path.trimmed().isEmpty() || path.trimmed() != path)
        return false;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    // Checked as sent and once decoded, so "%2e%2e" or "%2f" cannot pass either.
    return !hasEscape(path) && !hasEscape(QUrl::fromPercentEncoding(path.toUtf8()));
}

QString RelativeUrl::resolve(const QString &base, const QString &path)
{
    return isPlainRelativePath(path) ? base + path : QString();
}

/*
 * Scans a text with one pattern, trims each match and keeps it as a Link run only if it parses as
 * an http or https address with a host.
 */
#include "chat/LinkDetector.h"

#include <QRegularExpression>

QList<TextRun> LinkDetector::links(const QString &text)
{
    // The two excluded ranges end a link at CJK and full-width punctuation, which often follows
    // without a space.
    static const QRegularExpression pattern(QStringLiteral("(?:https?://|www\\.)[^\\s<>\"'\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<TextRun> runs;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString found = match.captured();
        // Closing punctuation after a link is not part of it.
        while (!found.isEmpty() && QStringLiteral(".,;:!?)]}").contains(found.back()))
            found.chop(1);
        const QString address = found.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
                                    ? QStringLiteral("http://") + found
                                    : found;
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            continue;
        TextRun run;
        run.kind = TextRun::Kind::Link;
        run.start = int(match.capturedStart());
        run.length = int(found.size());
        run.url = url;
        runs.append(run);
    }
    return runs;
}

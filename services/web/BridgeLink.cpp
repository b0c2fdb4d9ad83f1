/*
 * Reads the "protocol:" links by which web pages talk to the app. Both parsers first check the
 * scheme and the word after it, then work on the text behind the last colon; a link of another
 * kind gives no value.
 */
#include "services/web/BridgeLink.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kScheme = QStringLiteral("protocol:");
const QString kActionPrefix = QStringLiteral("//gotoPage");
const QString kHeightPrefix = QStringLiteral("//wvheight");

// Chromium lower-cases the scheme; the rest arrives as written.
bool hasPrefix(const QString &text, const QString &rest)
{
    return BridgeLink::isBridgeScheme(text) && QStringView(text).mid(kScheme.size()).startsWith(rest);
}

QString afterLastColon(const QString &text)
{
    // Without a colon lastIndexOf() gives -1, so mid(0) returns the whole text.
    return text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
}

// The value's leading decimal number; none when it does not fit 32 bits.
std::optional<int> leadingNumber(const QString &value)
{
    // The pattern also matches an empty text, so the digits decide: "25abc" gives 25, "-" gives 0.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d*)"));
    const QRegularExpressionMatch match = number.match(value);
    const QString digits = match.captured(1);
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const int n = match.captured(0).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}
} // namespace

bool BridgeLink::isBridgeScheme(const QString &text)
{
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<BridgeLink::Action> BridgeLink::parseAction(const QString &text)
{
    if (!hasPrefix(text, kActionPrefix))
        return std::nullopt;
    QHash<QString, QString> pairs;
    for (const QString &pair : afterLastColon(text).split(QLatin1Char('&'))) {
        const QStringList pieces = pair.split(QLatin1Char('='));
        pairs.insert(pieces.constFirst(), pieces.constLast());
    }
    Action action;
    // A missing key counts as success and leaves the target unset; only a number too large for an
    // int fails. So a link without "p.id1" has no id1, while "p.id1=" has 0.
    auto read = [&](const QString &key, std::optional<int> &into) {
        if (!pairs.contains(key))
            return true;
        into = leadingNumber(pairs.value(key));
        return into.has_value();
    };
    std::optional<int> number;
    if (!read(QStringLiteral("action"), number))
        return std::nullopt;
    action.action = number.value_or(0);
    if (!read(QStringLiteral("p.id1"), action.id1) || !read(QStringLiteral("p.opt"), action.opt))
        return std::nullopt;
    return action;
}

std::optional<double> BridgeLink::parseHeight(const QString &text)
{
    if (!hasPrefix(text, kHeightPrefix))
        return std::nullopt;
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(afterLastColon(text));
    // A height report without a leading number still counts as one and gives 0; "1280px" gives
    // 1280 and "1.5e3" gives 1500.
    return match.hasMatch() ? match.captured(0).toDouble() : 0.0;
}

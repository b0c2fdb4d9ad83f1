/*
 * Builds the link texts put into QR codes and takes scanned ones apart again. Outgoing fields are
 * joined, encrypted and placed after a question mark; incoming text goes through readPlain, then
 * fields, then checkedInt for numbers.
 */
#include "core/util/QrPayload.h"

#include <QStringList>

#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"

namespace QrPayload {

QString plainText(int action, int userId, int id)
{
    // A user id of 0 means none and is left out: action 3 with id 9 gives "action=3&id=9".
    if (userId != 0)
        return QStringLiteral("action=%1&userid=%2&id=%3").arg(action).arg(userId).arg(id);
    return QStringLiteral("action=%1&id=%2").arg(action).arg(id);
}

QString codeText(int action, int userId, int id)
{
    return AppConfig::baseUrl() + QStringLiteral("r?") + CredentialCipher::encrypt(plainText(action, userId, id));
}

QString ticketCodeText(int ticketId, int action)
{
    return AppConfig::baseUrl() + QStringLiteral("?") + CredentialCipher::encrypt(plainText(action, 0, ticketId));
}

std::optional<QString> readPlain(const QString &scanned)
{
    const qsizetype mark = scanned.lastIndexOf(QLatin1Char('?'));
    // Text without a question mark is tried whole, so a bare encrypted part is accepted too.
    const QString tail = mark < 0 ? scanned : scanned.mid(mark + 1);
    std::optional<QString> plain = CredentialCipher::decrypt(tail);
    if (!plain || plain->isEmpty())
        return std::nullopt;
    return plain;
}

QMap<QString, QString> fields(const QString &plain)
{
    QMap<QString, QString> out;
    for (const QString &piece : plain.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() < 2)
            continue;
        // A repeated name keeps its last value.
        out.insert(parts.at(0), parts.at(1));
    }
    return out;
}

std::optional<int> checkedInt(const QString &text)
{
    // Eleven characters fit a sign and the ten digits of the longest int.
    if (text.isEmpty() || text.size() > 11)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && text.size() > 1;
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    // The scan above bars the surrounding spaces toInt would accept; toInt catches overflow, as
    // with 2147483648.
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace QrPayload

#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The small enciphered payload every QR code of the application carries: an action and
// one or two ids, as "key=value" pairs joined by "&".
namespace QrPayload {
enum Action { Exhibitor = 2, PersonCard = 3, Ticket = 5, PointCard = 6 };

// "action=%d&userid=%d&id=%d", or "action=%d&id=%d" when userId is 0.
QString plainText(int action, int userId, int id);
// Person and exhibitor codes: base address + "r?" + E(payload).
QString codeText(int action, int userId, int id);
// Ticket codes: base address + "?" + E("action=5&id=%d") (the action is the ticket's
// unless given).
QString ticketCodeText(int ticketId, int action = Ticket);

// The deciphered payload of a scanned text (the part after its last "?"); none when it
// does not decipher to a non-empty text.
std::optional<QString> readPlain(const QString &scanned);
// Pairs split at "&" and "="; pieces without "=" are skipped, a later key wins.
QMap<QString, QString> fields(const QString &plain);

// A value read as a signed 32-bit decimal integer; none for anything else (blanks,
// letters, overflow), so no scanned text reaches an address unchecked.
std::optional<int> checkedInt(const QString &text);
} // namespace QrPayload

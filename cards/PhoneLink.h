#pragma once

#include <QString>

// Calling or messaging a number from a card. Only a value of digits, blanks, "-" and one
// leading "+" is a number; it goes to the system as its digits (and the "+"). Anything
// else opens nothing.
namespace PhoneLink {

// The number as sent ("+86 139-0000" → "+861390000"); empty when the value is no number.
QString dialable(const QString &value);
// "tel://..." or "sms://..."; empty for a value that is no number.
QString callAddress(const QString &value);
QString messageAddress(const QString &value);
// Opens the address through the system; false (and nothing opened) for no number.
bool call(const QString &value);
bool message(const QString &value);

} // namespace PhoneLink

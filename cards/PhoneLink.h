#pragma once

#include <QString>
#include <QUrl>

// Calling or messaging a number from a card. Only a value of digits, blanks, "-" and one
// leading "+" is a number; it goes to the system as its digits (and the "+"). Anything
// else opens nothing.
namespace PhoneLink {

// The number as sent ("+86 139-0000" → "+861390000"); empty when the value is no number.
QString dialable(const QString &value);
// The dialler's and the messages' addresses ("tel:+861390000"): the number is the
// address's path, since after "//" a URL would read a number as a host
// ("tel://1390000" becomes "tel://0.21.53.176"). Empty for a value that is no number.
QUrl callUrl(const QString &value);
QUrl messageUrl(const QString &value);
// Hands the address to the system; false (and nothing opened) for no number.
bool call(const QString &value);
bool message(const QString &value);

} // namespace PhoneLink

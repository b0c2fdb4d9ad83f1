#pragma once

#include <QString>
#include <QUrl>

// A web address from a card: "http://" and the value, or the value as it is when it
// already starts with "http://" or "https://". Only an http or https address with a host
// and no blanks is given; anything else is empty and opens nothing.
namespace WebLink {

QUrl url(const QString &value);
// Hands the address to the system; false (and nothing opened) when there is none.
bool open(const QString &value);

} // namespace WebLink

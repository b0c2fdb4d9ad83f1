#pragma once

#include <QString>
#include <QUrl>

// The addresses a company's or a person's phone, text-message and web entries hand to the
// system. Only what is checked here leaves the app.
namespace ContactLinks {
// "tel://" with the digits and "+" of the number; empty when it has no digit.
QUrl phoneUrl(const QString &number);
// "sms://" the same way.
QUrl smsUrl(const QString &number);
// An http or https address as it is; any other text as "http://" and the text, built by
// QUrl. Empty when that is no usable web address.
QUrl webUrl(const QString &web);
} // namespace ContactLinks

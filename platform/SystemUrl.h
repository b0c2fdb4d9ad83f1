#pragma once

#include <QString>

#include <functional>

// Hands an address to the system (the dialler for "tel://", messages for "sms://", the
// browser): outside the application. The address goes as text, since "tel://1390000"
// read as a URL would take the number for a host. Tests install their own opener.
namespace SystemUrl {
using Opener = std::function<void(const QString &address)>;
// nullptr restores the desktop's own.
void install(Opener opener);
void open(const QString &address);
} // namespace SystemUrl

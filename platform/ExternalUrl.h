#pragma once

#include <QUrl>

#include <functional>

// Hands an address to the system, outside the application (a browser, the dialler, maps).
// Tests install their own opener to see what would leave the app.
namespace ExternalUrl {
using Opener = std::function<bool(const QUrl &url)>;
// The installed opener; the default asks the desktop. Returns whether something took it.
Opener &opener();
bool open(const QUrl &url);
// Back to the desktop's opener (tests).
void reset();
} // namespace ExternalUrl

#pragma once

#include <QByteArray>

// JSON texts from outside (replies, messages of other users) nest at most this deep; code
// that walks a parsed value recursively then stays well within its stack.
inline constexpr int kMaxJsonDepth = 64;

// Whether the arrays and objects of a JSON text nest at most `limit` deep (brackets inside
// strings do not count). Reads the text once, without parsing it.
bool jsonWithinDepth(const QByteArray &text, int limit = kMaxJsonDepth);

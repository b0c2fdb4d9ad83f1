#pragma once

#include <QString>

// Hex digests of a text's UTF-8 bytes, lower case.
QString md5(const QString &text);
QString sha1(const QString &text);

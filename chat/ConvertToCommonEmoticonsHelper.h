#pragma once

#include <QString>
#include <QVariant>

// Turns the 35 chat emoji into their bracketed text codes for the wire, and back.
namespace ConvertToCommonEmoticonsHelper {
QString convertToCommonEmoticons(const QString &text);
// Anything that is not a non-empty text gives an empty text.
QString convertToSystemEmoticons(const QVariant &text);
} // namespace ConvertToCommonEmoticonsHelper

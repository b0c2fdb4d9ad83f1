#pragma once

#include <QString>

// The application's string table: texts by key ("noMore", "searchResults"), read from
// the resource file "strings.json". A key without a text reads as itself.
namespace StringTable {
QString text(const QString &key);
// Replaces the table (tests); an empty path reloads the resource file.
void load(const QString &path = {});
} // namespace StringTable

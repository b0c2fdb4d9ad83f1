#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

// Picture lists that records carry as JSON text ("carousel", "guide").
namespace PicturePaths {
// The array or object the UTF-8 JSON text holds; undefined for anything else.
QJsonValue jsonToArrayOrDic(const QString &text);
// The absolute addresses (the base address directly followed by each path) of a text
// holding a JSON array of picture paths; none when it is not an array. Elements that are
// not texts are skipped.
QStringList addressesFromJsonArrayText(const QString &text);
// The base address directly followed by a path ("%@%@": record paths of billboards,
// layouts and guides have no leading "/").
QString joined(const QString &path);
} // namespace PicturePaths

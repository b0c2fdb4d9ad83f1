#pragma once

#include <QByteArray>
#include <QString>

// Sample pictures inside an exhibition, drawn on request and the same every time:
// "layout/<id>.png" (floor plan), "guide/<id>.png" (route map), "logo/<id>.png" (exhibitor
// logo), "carousel/<id>.png" (wide exhibition picture), "cbb/<id>.png" (category banner).
namespace ServicePictures {
// PNG bytes; empty for a path that names no picture.
QByteArray png(const QString &path);
} // namespace ServicePictures

#pragma once

#include <QByteArray>
#include <QString>

// Sample pictures drawn on request, the same every time for the same path:
// "exh/<id>.png" (square), "bb/<id>.png" (wide banner), "reward/<id>.png" (tall card).
namespace ExhibitionPictures {
// PNG bytes; empty for a path that names no picture.
QByteArray png(const QString &path);
} // namespace ExhibitionPictures

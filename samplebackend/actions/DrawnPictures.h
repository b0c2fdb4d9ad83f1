#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

// The sample back end's pictures are drawn once per path and kept as PNG bytes.
namespace DrawnPictures {
// The bytes kept for the path, or the drawing's, encoded and kept. Safe from any thread.
QByteArray cachedPng(const QString &path, const std::function<QImage()> &draw);
} // namespace DrawnPictures

#pragma once

#include <QImage>
#include <QStringList>

// Finds QR codes (and, when asked, the common bar codes) in a picture.
namespace QrCodeReader {
enum class Types { QrOnly, BarcodesAndQr };
// The texts of the codes found, first found first; empty when there is none. Transparent
// pixels count as white, as the drawn codes have a transparent background.
QStringList decode(const QImage &image, Types types = Types::QrOnly);
QStringList decodeFile(const QString &path, Types types = Types::QrOnly);
} // namespace QrCodeReader

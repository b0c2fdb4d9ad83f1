#pragma once

#include <QImage>
#include <QString>

// Draws the QR codes the application shows (a person's or exhibitor's code, e-tickets).
// Every step returns a null image when the one before it gave none.
class KIVCreateQRCodeUtilBsn
{
public:
    static const KIVCreateQRCodeUtilBsn &sharedCreateQRCodeUtilBsn();

    // The code at the highest error correction (H), one pixel per module, dark modules
    // black, with a quiet zone of four modules. Null when the text does not fit in a code.
    QImage createQRForString(const QString &text) const;
    // The code scaled by min(size / w, size / h) to whole pixels (truncated), 8-bit grey,
    // without smoothing, so every module is a hard-edged block.
    QImage createNonInterpolatedUIImageFormCIImage(const QImage &image, double size) const;
    // Light pixels (above 0x999998 as RGB) become transparent; the others take the colour.
    QImage imageBlackToTransparent(const QImage &image, double red, double green, double blue) const;

    // The three steps as the code pages run them.
    QImage colouredCode(const QString &text, double size, double red, double green, double blue) const;

    static constexpr int kQuietZone = 4;
};

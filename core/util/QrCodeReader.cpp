/*
 * Reads codes from a picture by painting it onto white, reducing it to 8-bit grey and giving those
 * pixels to ZXing. Only results that ZXing marks valid contribute a text.
 */
#include "core/util/QrCodeReader.h"

#include <QPainter>

#include <ZXing/ReadBarcode.h>

namespace QrCodeReader {

QStringList decode(const QImage &image, Types types)
{
    if (image.isNull())
        return {};
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);

    ZXing::DecodeHints hints;
    ZXing::BarcodeFormats formats = ZXing::BarcodeFormat::QRCode;
    if (types == Types::BarcodesAndQr)
        formats |= ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    // The view borrows the pixels, so grey must stay alive until the read is done. The row stride
    // is passed because QImage pads rows to four bytes: a width of 29 takes 32.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    QStringList texts;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts << QString::fromStdString(result.text());
    }
    return texts;
}

QStringList decodeFile(const QString &path, Types types)
{
    // A file that cannot be loaded gives a null image and therefore an empty list.
    return decode(QImage(path), types);
}

} // namespace QrCodeReader

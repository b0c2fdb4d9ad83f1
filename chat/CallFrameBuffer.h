#pragma once

#include <QByteArray>
#include <QtGlobal>

class QImage;

// Turns camera pictures into the I420 picture a video call hands over: the luma plane, then
// a U and a V plane of half width and half height (odd sizes round the chroma planes up),
// rotated a quarter turn clockwise. The buffers follow the size of every picture, so a
// picture larger than the one before never runs past them.
class CallFrameBuffer
{
public:
    // A bi-planar 4:2:0 picture: luma rows, then rows of interleaved chroma pairs (U first,
    // or V first when vFirst). Strides may carry padding past the width.
    void loadBiPlanar(const uchar *luma, int lumaStride, const uchar *chroma, int chromaStride, int width, int height,
                      bool vFirst = false);
    // A planar 4:2:0 picture.
    void loadPlanar(const uchar *luma, int lumaStride, const uchar *u, int uStride, const uchar *v, int vStride, int width,
                    int height);
    // Any other picture, through RGB.
    void loadImage(const QImage &image);

    // The loaded picture as I420, width x height.
    const QByteArray &picture() const { return m_picture; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The loaded picture turned a quarter clockwise: height() wide and width() tall. Output
    // row i holds input column i read from the bottom row upwards; U and V turn alike.
    const QByteArray &rotated();

    // Bytes of an I420 picture of that size.
    static qsizetype sizeFor(int width, int height);

private:
    void resizeFor(int width, int height);
    // Sizes the buffer, copies the luma rows without their padding and gives the start of
    // the chroma planes; nullptr for an empty picture.
    uchar *loadLuma(const uchar *luma, int lumaStride, int width, int height);

    QByteArray m_picture;
    QByteArray m_rotated;
    int m_width = 0;
    int m_height = 0;
};

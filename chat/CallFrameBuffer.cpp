/*
 * Packs camera pictures into one contiguous I420 block and turns it a quarter clockwise on
 * request. Each load function sizes the buffers through resizeFor(), then fills luma, U and V one
 * after another without row padding. rotated() reads that block and writes a second one of equal
 * size, so a picture has to be loaded first. It does the work anew on each call, and the stored
 * width and height remain those of the unrotated picture.
 */
#include "chat/CallFrameBuffer.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// Rounds up so that an odd last column or row still has chroma: 5 gives 3.
int half(int size)
{
    return (size + 1) / 2;
}

// Turns one plane of w x h a quarter clockwise into h x w.
void rotatePlane(const uchar *in, uchar *out, int w, int h)
{
    // With w = 3 and h = 2, the rows 1 2 3 and 4 5 6 become 4 1, 5 2 and 6 3.
    for (int i = 0; i < w; ++i) {
        uchar *row = out + qsizetype(i) * h;
        for (int j = 0; j < h; ++j)
            row[j] = in[qsizetype(h - 1 - j) * w + i];
    }
}

uchar clampByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

} // namespace

qsizetype CallFrameBuffer::sizeFor(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // A 5 x 3 picture takes 15 luma bytes and two chroma planes of 3 x 2, 27 in all.
    return qsizetype(width) * height + 2 * qsizetype(half(width)) * half(height);
}

void CallFrameBuffer::resizeFor(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = qMax(0, width);
    m_height = qMax(0, height);
    const qsizetype bytes = sizeFor(m_width, m_height);
    // Both buffers are resized together; rotated() writes into the second without checking its
    // size.
    m_picture.resize(bytes);
    m_rotated.resize(bytes);
}

uchar *CallFrameBuffer::loadLuma(const uchar *luma, int lumaStride, int width, int height)
{
    resizeFor(width, height);
    if (m_picture.isEmpty())
        return nullptr;
    uchar *out = reinterpret_cast<uchar *>(m_picture.data());
    // Rows are copied singly because the source stride may exceed the width, while the output is
    // packed.
    for (int row = 0; row < height; ++row)
        std::memcpy(out + qsizetype(row) * width, luma + qsizetype(row) * lumaStride, size_t(width));
    return out + qsizetype(width) * height;
}

void CallFrameBuffer::loadBiPlanar(const uchar *luma, int lumaStride, const uchar *chroma, int chromaStride, int width,
                                   int height, bool vFirst)
{
    // A missing plane leaves the previous picture and its size in place.
    if (!luma || !chroma)
        return;
    uchar *u = loadLuma(luma, lumaStride, width, height);
    if (!u)
        return;
    const int cw = half(width), ch = half(height);
    uchar *v = u + qsizetype(cw) * ch;
    for (int row = 0; row < ch; ++row) {
        const uchar *pairs = chroma + qsizetype(row) * chromaStride;
        for (int col = 0; col < cw; ++col) {
            const uchar first = pairs[2 * col], second = pairs[2 * col + 1];
            // Splits the interleaved pairs into separate planes; vFirst swaps which byte of a pair
            // goes to U.
            u[qsizetype(row) * cw + col] = vFirst ? second : first;
            v[qsizetype(row) * cw + col] = vFirst ? first : second;
        }
    }
}

void CallFrameBuffer::loadPlanar(const uchar *luma, int lumaStride, const uchar *u, int uStride, const uchar *v,
                                 int vStride, int width, int height)
{
    if (!luma || !u || !v)
        return;
    uchar *outU = loadLuma(luma, lumaStride, width, height);
    if (!outU)
        return;
    const int cw = half(width), ch = half(height);
    uchar *outV = outU + qsizetype(cw) * ch;
    for (int row = 0; row < ch; ++row) {
        std::memcpy(outU + qsizetype(row) * cw, u + qsizetype(row) * uStride, size_t(cw));
        std::memcpy(outV + qsizetype(row) * cw, v + qsizetype(row) * vStride, size_t(cw));
    }
}

void CallFrameBuffer::loadImage(const QImage &image)
{
    // One known 32-bit layout lets the loop read pixels as QRgb whatever the source format was.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    resizeFor(width, height);
    if (m_picture.isEmpty())
        return;
    uchar *out = reinterpret_cast<uchar *>(m_picture.data());
    const int cw = half(width), ch = half(height);
    uchar *u = out + qsizetype(width) * height;
    uchar *v = u + qsizetype(cw) * ch;
    // Full-range BT.601; chroma from the top-left pixel of each 2 x 2 block.
    for (int row = 0; row < height; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(row));
        for (int col = 0; col < width; ++col) {
            const int r = qRed(line[col]), g = qGreen(line[col]), b = qBlue(line[col]);
            // The weights add up to 256, so white gives exactly 255 after the shift.
            out[qsizetype(row) * width + col] = clampByte((77 * r + 150 * g + 29 * b) >> 8);
            if (row % 2 == 0 && col % 2 == 0) {
                const qsizetype at = qsizetype(row / 2) * cw + col / 2;
                // These weights add up to 0, so grey gives the neutral 128. Pure blue gives 127 +
                // 128 = 255.
                u[at] = clampByte(((-43 * r - 85 * g + 128 * b) >> 8) + 128);
                v[at] = clampByte(((128 * r - 107 * g - 21 * b) >> 8) + 128);
            }
        }
    }
}

const QByteArray &CallFrameBuffer::rotated()
{
    // Both buffers are empty together, so this returns an empty array.
    if (m_picture.isEmpty())
        return m_rotated;
    const uchar *in = reinterpret_cast<const uchar *>(m_picture.constData());
    // Non-const data() detaches a shared QByteArray, so a copy kept from an earlier call keeps its
    // bytes.
    uchar *out = reinterpret_cast<uchar *>(m_rotated.data());
    const qsizetype lumaBytes = qsizetype(m_width) * m_height;
    const int cw = half(m_width), ch = half(m_height);
    const qsizetype chromaBytes = qsizetype(cw) * ch;
    rotatePlane(in, out, m_width, m_height);
    // Each plane is turned within its own range, so the order Y, U, V is kept; the chroma planes
    // use their halved dimensions.
    rotatePlane(in + lumaBytes, out + lumaBytes, cw, ch);
    rotatePlane(in + lumaBytes + chromaBytes, out + lumaBytes + chromaBytes, cw, ch);
    return m_rotated;
}

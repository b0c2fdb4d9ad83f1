#pragma once

#include <QImage>

#include <functional>

// One picture from a camera, valid while the camera's frame callback runs.
class CameraFrame
{
public:
    // A 4:2:0 picture's planes as the camera left them in memory: Y, then U and V (planar),
    // or Y, then one plane of interleaved U and V (bi-planar; `vuOrder` for V first).
    struct Planes
    {
        const uchar *y = nullptr;
        const uchar *u = nullptr;
        const uchar *v = nullptr; // null when bi-planar
        int yStride = 0;
        int uStride = 0;
        int vStride = 0;
        int width = 0;
        int height = 0;
        bool biPlanar = false;
        bool vuOrder = false;
    };

    virtual ~CameraFrame() = default;
    virtual QImage toImage() const = 0;
    // Calls `use` with the planes while they are readable and returns true, when the picture
    // is 4:2:0 and can be read; false otherwise (then `use` is not called).
    virtual bool readPlanes(const std::function<void(const Planes &planes)> &use) const = 0;
};

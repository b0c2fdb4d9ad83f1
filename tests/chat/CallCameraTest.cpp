// The video call's camera on top of the media backend's video input: the camera's 4:2:0
// planes go into the call's I420 buffer as they are (V-first and U-first alike), any other
// picture through RGB; availability and errors pass through.
#include "chat/CallCamera.h"
#include "chat/CallFrameBuffer.h"
#include "platform/media/QtMediaBackend.h"
#include "platform/widgets/AudioCapture.h"
#include "platform/widgets/AudioPlayer.h"
#include "platform/widgets/CameraFrame.h"
#include "platform/widgets/Media.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/VideoInput.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Only keeps a running flag. The frames and errors come from the test, which calls the input's
// onFrame and onError itself.
class HandFedInput : public VideoInput
{
public:
    bool isAvailable() const override { return true; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};

// A frame of a given layout; no planes for a picture that is not 4:2:0.
class TestFrame : public CameraFrame
{
public:
    TestFrame(QImage image, std::optional<Planes> planes)
        : m_image(std::move(image))
        , m_planes(planes)
    {
    }
    QImage toImage() const override { return m_image; }
    bool readPlanes(const std::function<void(const Planes &)> &use) const override
    {
        // Without planes the reader is not called at all, and false tells the camera to take
        // toImage instead.
        if (!m_planes)
            return false;
        use(*m_planes);
        return true;
    }

private:
    QImage m_image;
    std::optional<Planes> m_planes;
};

class OneCameraBackend : public MediaBackend
{
public:
    std::unique_ptr<SoundService> makeSoundService() override { return nullptr; }
    std::unique_ptr<VideoInput> makeVideoInput(qint64 minIntervalMs) override
    {
        interval = minIntervalMs;
        auto made = std::make_unique<HandFedInput>();
        // The caller owns the input; this plain pointer stays valid only as long as the camera
        // made from it.
        input = made.get();
        return made;
    }
    std::unique_ptr<AudioCapture> makeAudioCapture() override { return nullptr; }
    std::unique_ptr<AudioPlayer> makeAudioPlayer() override { return nullptr; }
    bool hasAudioInput() override { return false; }
    MovieView *makeMovieView(const QString &, QWidget *) override { return nullptr; }
    void readFirstFrame(const QString &, int, bool, FirstFrameDone, QObject *) override {}

    HandFedInput *input = nullptr;
    qint64 interval = 0;
};

class CallCameraTest : public ::testing::Test
{
protected:
    void SetUp() override { Media::install(backend); }
    // The backend is installed globally, so the real one is put back for the tests that follow.
    void TearDown() override { Media::install(std::make_shared<QtMediaBackend>()); }
    std::shared_ptr<OneCameraBackend> backend = std::make_shared<OneCameraBackend>();
};

TEST_F(CallCameraTest, PlanesGoIntoTheBufferAsTheyAreAndOtherPicturesThroughRgb)
{
    // A 4 x 2 picture with a two-byte row padding: luma 1..8, chroma U 20, 21 and V 30, 31.
    const uchar luma[] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
    // Interleaved chroma: the pairs 20, 30 and 21, 31 hold U then V for each 2 x 2 block, followed
    // by two bytes of padding.
    const uchar uFirst[] = {20, 30, 21, 31, 0, 0};
    const uchar vFirst[] = {30, 20, 31, 21, 0, 0};
    const uchar u[] = {20, 21, 0};
    const uchar v[] = {30, 31, 0};
    // Eight luma bytes, then U 20, 21 and V 30, 31, which are 14, 15, 1e and 1f in hex. No padding
    // is left: the rows are packed, so copying a plane in one piece would give wrong bytes.
    const QByteArray i420("\x01\x02\x03\x04\x05\x06\x07\x08\x14\x15\x1e\x1f", 12);
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    CallFrameBuffer throughRgb;
    // The expected bytes for the RGB case come from the buffer's own conversion, so the test
    // checks which path is taken and not the colour formula.
    throughRgb.loadImage(picture);

    // For a two-plane frame the first chroma pointer is the interleaved plane and the second is
    // null. The planes only point into the arrays above, which have to outlive the cases.
    auto planes = [&](const uchar *chromaA, int strideA, const uchar *chromaB, int strideB, bool biPlanar, bool vu) {
        CameraFrame::Planes p;
        p.y = luma;
        p.yStride = 6;
        p.u = chromaA;
        p.uStride = strideA;
        p.v = chromaB;
        p.vStride = strideB;
        p.width = 4;
        p.height = 2;
        p.biPlanar = biPlanar;
        p.vuOrder = vu;
        return p;
    };
    struct Case { const char *what; std::optional<CameraFrame::Planes> planes; QByteArray expected; };
    const Case cases[] = {
        {"NV12", planes(uFirst, 6, nullptr, 0, true, false), i420},
        {"NV21", planes(vFirst, 6, nullptr, 0, true, true), i420},
        {"planar", planes(u, 3, v, 3, false, false), i420},
        {"RGB", std::nullopt, throughRgb.picture()},
    };

    std::unique_ptr<CallCamera> camera = CallCameras::makeSystemCamera();
    ASSERT_NE(backend->input, nullptr);
    // Whole division gives 66 ms as the least time between two frames, for about 15 frames a
    // second.
    EXPECT_EQ(backend->interval, 1000 / 15);
    EXPECT_TRUE(camera->isAvailable());
    QByteArray handed;
    QImage preview;
    camera->onFrame = [&](CallFrameBuffer &frame, const QImage &shown) {
        handed = frame.picture();
        preview = shown;
    };
    camera->start();
    EXPECT_TRUE(camera->isRunning());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The first three cases expect the same bytes, so without clearing, a frame that was never
        // handed on would pass with the bytes of the case before.
        handed.clear();
        // The frame is a temporary that dies at the end of this statement, so the camera must be
        // done with it when onFrame returns.
        backend->input->onFrame(TestFrame(picture, c.planes));
        EXPECT_EQ(handed.toHex(), c.expected.toHex());
        // The preview is the full picture in each case, even when the planes filled the buffer.
        EXPECT_EQ(preview, picture);
    }

    QString reason;
    camera->onError = [&](const QString &text) { reason = text; };
    backend->input->onError(QStringLiteral("camera unplugged"));
    EXPECT_EQ(reason, QStringLiteral("camera unplugged"));
    camera->stop();
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(CallCameraTest, WithoutMediaSupportThereIsNoCamera)
{
    Media::setPluginSearchPaths({});
    // With no search paths and no backend installed there is nothing that could make a video
    // input.
    Media::install(nullptr);
    std::unique_ptr<CallCamera> camera = CallCameras::makeSystemCamera();
    // A camera object is still returned, so callers ask isAvailable instead of testing for null.
    EXPECT_FALSE(camera->isAvailable());
    camera->start();
    // Starting it does nothing and does not fail.
    EXPECT_FALSE(camera->isRunning());
}

} // namespace

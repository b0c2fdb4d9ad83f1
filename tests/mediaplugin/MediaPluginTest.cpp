// The media backend as a plug-in, in a program built like the app (it exports its symbols and
// does not link Qt Multimedia): nothing loads it until something plays, records or films; a
// missing or broken plug-in leaves the program without sound, camera and microphone, logged,
// never crashing.
#include "platform/widgets/AudioCapture.h"
#include "platform/widgets/AudioPlayer.h"
#include "platform/widgets/Media.h"
#include "platform/widgets/MovieView.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/VideoInput.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/BrokenPlugins.h"
#include "tests/support/CriticalLog.h"

#include <memory>
#include <typeinfo>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString soundFile()
{
    return QStringLiteral(EXH_SOURCE_DIR "/resources/music.bundle/in.wav");
}

class MediaPluginTest : public ::testing::Test
{
protected:
    void TearDown() override { Sounds::install(nullptr); }
    QTemporaryDir dir;
};

// Runs first (gtest keeps the file's order; ctest runs each case in a process of its own):
// once loaded, the plug-in stays.
TEST_F(MediaPluginTest, AMissingOrBrokenPluginLeavesNoMediaAndSaysWhyOnce)
{
    const QList<BrokenPlugin> cases =
        brokenPlugins(dir, QStringLiteral("libexh_media.so"), QStringLiteral("exh_media_register"));
    for (const BrokenPlugin &c : cases.mid(1))
        ASSERT_TRUE(QFile::exists(c.path)) << c.path.toStdString();
    for (const BrokenPlugin &c : cases) {
        SCOPED_TRACE(c.what);
        Media::setPluginSearchPaths({c.path});
        CriticalLog log;
        EXPECT_EQ(Media::backend(), nullptr);
        ASSERT_EQ(log.messages().size(), 1) << log.messages().join('\n').toStdString();
        EXPECT_TRUE(log.messages().first().contains(c.reason)) << log.messages().first().toStdString();

        // What stands in: nothing available, nothing crashes, the same failure is not said again.
        const std::unique_ptr<VideoInput> camera = Media::makeVideoInput(100);
        EXPECT_FALSE(camera->isAvailable());
        camera->start();
        EXPECT_FALSE(camera->isRunning());
        EXPECT_FALSE(Media::makeAudioCapture()->start(8000));
        EXPECT_FALSE(Media::makeAudioPlayer()->play(soundFile(), [](bool) {}));
        EXPECT_FALSE(Media::hasAudioInput());
        QWidget parent;
        EXPECT_EQ(Media::makeMovieView(soundFile(), &parent), nullptr);
        bool reported = false;
        MediaBackend::FirstFrame result{QImage(1, 1, QImage::Format_RGB32), 5};
        Media::readFirstFrame(soundFile(), 1000, true, [&](const MediaBackend::FirstFrame &r) {
            result = r;
            reported = true;
        });
        EXPECT_FALSE(reported); // later, as the backend would
        ASSERT_TRUE(waitUntil([&] { return reported; }, 2000));
        EXPECT_TRUE(result.frame.isNull());
        EXPECT_EQ(result.durationMs, 0);
        const unsigned sound = Sounds::service().registerSoundFile(soundFile());
        EXPECT_NE(sound, 0u);
        Sounds::service().play(sound);
        EXPECT_EQ(log.messages().size(), 1) << log.messages().join('\n').toStdString();
        EXPECT_FALSE(Media::isPluginLoaded());
    }
}

TEST_F(MediaPluginTest, TheFirstSoundPlayedLoadsThePluginNotItsRegistration)
{
    Media::setPluginSearchPaths({QStringLiteral(EXH_MEDIA_PLUGIN_FILE)});
    ASSERT_FALSE(Media::isPluginLoaded());
    SoundService &sounds = Sounds::service();
    EXPECT_EQ(sounds.registerSoundFile(dir.filePath(QStringLiteral("none.wav"))), 0u);
    const unsigned sound = sounds.registerSoundFile(soundFile());
    ASSERT_NE(sound, 0u);
    sounds.play(SoundService::kVibrate);
    sounds.play(1004);
    EXPECT_FALSE(Media::isPluginLoaded());

    CriticalLog log;
    sounds.play(sound);
    EXPECT_TRUE(Media::isPluginLoaded());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
    MediaBackend *backend = Media::backend();
    ASSERT_NE(backend, nullptr);
    const MediaBackend &made = *backend;
    EXPECT_TRUE(QByteArray(typeid(made).name()).endsWith("QtMediaBackend")) << typeid(made).name();
    sounds.dispose(sound);
    sounds.play(sound);

    // The plug-in's pieces are made against this program's interfaces: a movie view is a
    // widget of the parent it was given.
    QWidget parent;
    MovieView *view = Media::makeMovieView(dir.filePath(QStringLiteral("none.mp4")), &parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &parent);
}

TEST_F(MediaPluginTest, AFirstFrameReportsOnceAndNotAfterItsContextWent)
{
    Media::setPluginSearchPaths({QStringLiteral(EXH_MEDIA_PLUGIN_FILE)});
    const QString junk = writeFile(dir, QStringLiteral("junk.mp4"), "not a movie at all");
    int kept = 0, gone = 0;
    MediaBackend::FirstFrame result{QImage(1, 1, QImage::Format_RGB32), 5};
    QObject keptContext;
    auto *goneContext = new QObject;
    Media::readFirstFrame(junk, 3000, false, [&](const MediaBackend::FirstFrame &) { ++gone; }, goneContext);
    Media::readFirstFrame(junk, 3000, true, [&](const MediaBackend::FirstFrame &r) {
        result = r;
        ++kept;
    }, &keptContext);
    ASSERT_TRUE(Media::isPluginLoaded());
    delete goneContext;
    ASSERT_TRUE(waitUntil([&] { return kept > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(result.frame.isNull());
}

} // namespace

#include "platform/widgets/Media.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <optional>

#include "platform/PluginLibrary.h"
#include "platform/widgets/AudioCapture.h"
#include "platform/widgets/AudioPlayer.h"
#include "platform/widgets/MovieView.h"
#include "platform/widgets/VideoInput.h"

namespace {
Q_LOGGING_CATEGORY(lcMediaPlugin, "exh.mediaplugin")

struct State
{
    PluginLibrary plugin{QStringLiteral("libexh_media.so"), "exh_media_register"};
    std::shared_ptr<MediaBackend> backend;
    // Empty until the first failure; an empty optional differs from every string, so that failure
    // is logged.
    std::optional<QString> said; // the last failure logged
};

State &state()
{
    static State s;
    return s;
}

// What stands in when there is no backend.
class NoVideoInput : public VideoInput
{
public:
    bool isAvailable() const override { return false; }
    void start() override {}
    void stop() override {}
    bool isRunning() const override { return false; }
};

class NoAudioCapture : public AudioCapture
{
public:
    bool start(int) override { return false; }
    void stop() override {}
    bool isActive() const override { return false; }
};

// play() answers false and drops the callback without calling it, so a caller must go by the
// return value.
class NoAudioPlayer : public AudioPlayer
{
public:
    bool play(const QString &, std::function<void(bool)>) override { return false; }
    void stop() override {}
    bool isPlaying() const override { return false; }
};

} // namespace

namespace Media {

MediaBackend *backend()
{
    State &s = state();
    if (s.backend)
        return s.backend.get();
    // Asked again at every sound: each failure is said once.
    auto sayOnce = [&s](const QString &why) {
        // Only the latest message is kept: A, A, B logs two lines, and A after B is logged again.
        if (s.said != why)
            qCCritical(lcMediaPlugin).noquote() << why;
        s.said = why;
    };
    if (!s.plugin.isLoaded()) {
        QString error;
        if (!s.plugin.load(&error)) {
            sayOnce(QStringLiteral("Media support could not be loaded, so there is no sound, camera or microphone: ") + error);
            return nullptr;
        }
        qCInfo(lcMediaPlugin) << "media support loaded from" << s.plugin.loadedFrom();
    }
    // Loading the library is not enough: its entry must have called install() meanwhile, which is
    // why the pointer is tested a second time.
    if (!s.backend)
        sayOnce(QStringLiteral("The media plug-in %1 installed no backend").arg(s.plugin.loadedFrom()));
    return s.backend.get();
}

void install(std::shared_ptr<MediaBackend> backend)
{
    state().backend = std::move(backend);
}

bool isPluginLoaded()
{
    return state().plugin.isLoaded();
}

QStringList pluginSearchPaths()
{
    return state().plugin.searchPaths();
}

void setPluginSearchPaths(const QStringList &paths)
{
    state().plugin.setSearchPaths(paths);
}

std::unique_ptr<VideoInput> makeVideoInput(qint64 minIntervalMs)
{
    MediaBackend *media = backend();
    std::unique_ptr<VideoInput> input = media ? media->makeVideoInput(minIntervalMs) : nullptr;
    // Covers both a missing backend and a backend whose maker returned null.
    return input ? std::move(input) : std::make_unique<NoVideoInput>();
}

std::unique_ptr<AudioCapture> makeAudioCapture()
{
    MediaBackend *media = backend();
    std::unique_ptr<AudioCapture> capture = media ? media->makeAudioCapture() : nullptr;
    return capture ? std::move(capture) : std::make_unique<NoAudioCapture>();
}

std::unique_ptr<AudioPlayer> makeAudioPlayer()
{
    MediaBackend *media = backend();
    std::unique_ptr<AudioPlayer> player = media ? media->makeAudioPlayer() : nullptr;
    return player ? std::move(player) : std::make_unique<NoAudioPlayer>();
}

bool hasAudioInput()
{
    MediaBackend *media = backend();
    return media && media->hasAudioInput();
}

MovieView *makeMovieView(const QString &path, QWidget *parent)
{
    MediaBackend *media = backend();
    return media ? media->makeMovieView(path, parent) : nullptr;
}

void readFirstFrame(const QString &path, int timeoutMs, bool waitForDuration, MediaBackend::FirstFrameDone done,
                    QObject *context)
{
    if (MediaBackend *media = backend()) {
        media->readFirstFrame(path, timeoutMs, waitForDuration, std::move(done), context);
        return;
    }
    // No frame, reported later as the backend would.
    QObject *owner = context ? context : QCoreApplication::instance();
    // With neither a context nor an application object there is nothing to tie a timer to, so the
    // callback runs at once, before this function returns.
    if (!owner) {
        if (done)
            done({});
        return;
    }
    // A zero timer fires from the event loop and is dropped if the owner is destroyed first. The
    // result carries a null image and length 0.
    QTimer::singleShot(0, owner, [done = std::move(done)] {
        if (done)
            done({});
    });
}

} // namespace Media

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

#include "platform/widgets/MediaBackend.h"

// The media backend: Qt Multimedia in the plug-in libexh_media.so next to the executable,
// loaded the first time something plays, records or films (never at start). A program that
// links the backend itself installs it instead. Without a backend (the plug-in missing or
// broken: logged) there is no camera, no microphone and no sound, never a crash.
namespace Media {

// The installed backend, else the plug-in's, loading it now; null when there is none.
MediaBackend *backend();
// Installs a backend (the plug-in's entry does); null goes back to loading the plug-in.
void install(std::shared_ptr<MediaBackend> backend);
bool isPluginLoaded();
// The plug-in files tried, in order (next to the executable, then ../lib/exhibition).
QStringList pluginSearchPaths();
void setPluginSearchPaths(const QStringList &paths);

// The backend's makers, with what stands in when there is no backend: an input and a
// microphone that are never available, no player, no movie view (null), no frame.
std::unique_ptr<VideoInput> makeVideoInput(qint64 minIntervalMs);
std::unique_ptr<AudioCapture> makeAudioCapture();
std::unique_ptr<AudioPlayer> makeAudioPlayer();
bool hasAudioInput();
MovieView *makeMovieView(const QString &path, QWidget *parent);
void readFirstFrame(const QString &path, int timeoutMs, bool waitForDuration, MediaBackend::FirstFrameDone done,
                    QObject *context = nullptr);

} // namespace Media

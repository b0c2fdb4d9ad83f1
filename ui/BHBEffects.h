#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
class SoundService;

// The compose pop-up's small services: its two sounds, one-call view animations and the
// blur of its background.

// One playable sound registered with the platform's sound service. It keeps that service
// alive and plays and disposes through it: the process's sound tool outlives the service's
// own static slot at exit, and a service installed later knows nothing of its id.
class BHBSoundId
{
public:
    // A file among the application's resources, extension included; 0 when missing.
    static std::shared_ptr<BHBSoundId> initForPlayingSoundEffectWith(const QString &resourcePath);
    static std::shared_ptr<BHBSoundId> initForPlayingVibrate();
    ~BHBSoundId();
    void play() const;
    unsigned soundID() const { return m_soundID; }

private:
    BHBSoundId() = default;
    std::shared_ptr<SoundService> m_service;
    unsigned m_soundID = 0;
    bool m_owned = false;
};

// The one sound tool of the process: "open" and "close" stay loaded for the run.
class BHBPlaySoundTool
{
public:
    static BHBPlaySoundTool &sharedPlaySoundTool();
    BHBPlaySoundTool(const BHBPlaySoundTool &) = delete;
    BHBPlaySoundTool &operator=(const BHBPlaySoundTool &) = delete;

    // False for an empty or unknown name; otherwise plays it.
    bool playWithSoundName(const QString &name);
    void addSoundId(std::shared_ptr<BHBSoundId> sound, const QString &name);

private:
    BHBPlaySoundTool() = default;
    QMap<QString, std::shared_ptr<BHBSoundId>> &soundDictinary();
    std::optional<QMap<QString, std::shared_ptr<BHBSoundId>>> m_sounds;
};

// Single animations on a view; durations in seconds.
namespace BHBAnimation {
void fadeInWithTime(QWidget *view, double seconds);
// Removes the view from its parent when the fade ends, finished or interrupted.
void fadeOutWithTime(QWidget *view, double seconds);
// To a uniform scale from the identity, so a rotation goes.
void scalingWithTime(QWidget *view, double seconds, double scale);
void revolvingWithTime(QWidget *view, double seconds, double radians);
} // namespace BHBAnimation

namespace BHBEffects {
// Size of the box kernel for a blur radius in points at a screen scale (always odd).
unsigned blurKernelSize(double radius, double scale);
// A new image of the receiver's size: blurred by three box passes, its saturation changed
// around the luminance, clipped to a mask and tinted. None for an image under one point
// or a null mask.
QImage applyBlur(const QImage &image, double radius, const std::optional<QColor> &tint, double saturationDeltaFactor,
                 const std::optional<QImage> &mask = std::nullopt);
// A view rendered at the screen's scale, blurred as the compose pop-up's background.
QImage imageWithView(QWidget *view);
} // namespace BHBEffects

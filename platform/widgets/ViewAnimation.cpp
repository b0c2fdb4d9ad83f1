/*
 * Keeps the running animations in one map by id and drives each with two timers: a repeating frame
 * timer and a single shot at the end time. Both call tick(), which turns elapsed time into eased
 * progress, calls step and, at the end, removes the record and calls done. Callbacks may start or
 * cancel animations, so tick() looks its record up again after step has run. The ViewLook part
 * keeps a widget's alpha in a graphics effect and its scale and rotation in dynamic properties,
 * which applyTransform turns into painter calls.
 */
#include "platform/widgets/ViewAnimation.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

#include "platform/widgets/TimerSource.h"

namespace {

constexpr int kFrameMs = 16;

struct Running
{
    QPointer<QObject> owner;
    QByteArray key;
    // The moment the delay is over, not the moment animate() was called.
    qint64 start;
    int duration;
    QEasingCurve easing;
    std::function<void(double)> step;
    std::function<void(bool)> done;
    std::unique_ptr<ScopedTimer> timer;
    std::unique_ptr<ScopedTimer> end; // lands the last frame on the exact end time
};

std::map<int, Running> &running()
{
    static std::map<int, Running> map;
    return map;
}

int g_nextId = 1;

QEasingCurve easingFor(ViewAnimation::Curve curve)
{
    switch (curve) {
    case ViewAnimation::Curve::Linear: return QEasingCurve(QEasingCurve::Linear);
    case ViewAnimation::Curve::EaseIn: return QEasingCurve(QEasingCurve::InQuad);
    case ViewAnimation::Curve::EaseOut: return QEasingCurve(QEasingCurve::OutQuad);
    case ViewAnimation::Curve::EaseInOut: return QEasingCurve(QEasingCurve::InOutQuad);
    // OutBack overshoots: step gets values up to about 1.1 before they settle at 1.
    case ViewAnimation::Curve::Spring: return QEasingCurve(QEasingCurve::OutBack);
    }
    return {};
}

void tick(int id)
{
    auto it = running().find(id);
    if (it == running().end())
        return;
    Running &r = it->second;
    // The QPointer is null once the owner is deleted; the record then goes without step or done
    // being called.
    if (!r.owner) {
        running().erase(it);
        return;
    }
    const qint64 now = Timers::nowMs();
    // The frame timer already runs during the delay, and its ticks do nothing until then.
    if (now < r.start)
        return;
    // A duration of 0 counts as finished, which also avoids dividing by 0. With start 1000 and
    // duration 200, a tick at 1050 gives 0.25 and one at 1210 is held at 1.
    const double t = r.duration <= 0 ? 1.0 : qBound(0.0, double(now - r.start) / r.duration, 1.0);
    // Called through a copy, because step may cancel this animation and so destroy the record that
    // holds the function.
    auto step = r.step;
    if (step)
        step(t >= 1.0 ? 1.0 : r.easing.valueForProgress(t));
    if (t >= 1.0) {
        // If step cancelled the animation, cancel() has already dealt with done, so done(true)
        // must not follow.
        auto again = running().find(id);
        if (again == running().end())
            return;
        auto done = again->second.done;
        // Erased before done runs, so done finds this animation over and can start another under
        // the same key.
        running().erase(again);
        if (done)
            done(true);
    }
}

} // namespace

int ViewAnimation::animate(QObject *owner, const QByteArray &key, int delayMs, int durationMs, Curve curve,
                           std::function<void(double)> step, std::function<void(bool)> done)
{
    // An animation with an empty key interrupts nothing, so one owner can have several of them
    // side by side.
    if (!key.isEmpty()) {
        for (auto &[otherId, other] : running()) {
            if (other.owner == owner && other.key == key) {
                cancel(otherId);
                // The loop has to end here, since cancel() has erased the entry the iterator
                // stands on.
                break;
            }
        }
    }
    const int id = g_nextId++;
    Running r{owner, key, Timers::nowMs() + qMax(0, delayMs), qMax(0, durationMs), easingFor(curve),
              std::move(step), std::move(done), std::make_unique<ScopedTimer>(), std::make_unique<ScopedTimer>()};
    auto &slot = running()[id] = std::move(r);
    slot.timer->start(kFrameMs, true, [id] { tick(id); });
    // Frames come 16 ms apart and can miss the end: for 100 ms they fall at 96 and 112, while this
    // timer is set for 100.
    slot.end->start(qMax(0, delayMs) + qMax(0, durationMs), false, [id] { tick(id); });
    // With neither delay nor duration the whole animation happens inside this call: step(1) and
    // done(true) run before the caller has the id.
    if (delayMs <= 0 && durationMs <= 0)
        tick(id);
    return id;
}

void ViewAnimation::cancel(int id)
{
    auto it = running().find(id);
    if (it == running().end())
        return;
    // Both values are taken out before the erase, and done runs after it, so done can start a new
    // animation with the same owner and key.
    auto done = it->second.done;
    const bool ownerAlive = !it->second.owner.isNull();
    running().erase(it);
    if (done && ownerAlive)
        done(false);
}

void ViewAnimation::cancel(QObject *owner, const QByteArray &key)
{
    for (auto &[id, r] : running()) {
        if (r.owner == owner && r.key == key) {
            cancel(id);
            return;
        }
    }
}

bool ViewAnimation::isRunning(QObject *owner, const QByteArray &key)
{
    for (const auto &[id, r] : running())
        if (r.owner == owner && r.key == key)
            return true;
    return false;
}

int ViewAnimation::runningCount()
{
    int n = 0;
    // A record whose owner is gone stays in the map until its next tick, so it is left out of the
    // count here.
    for (const auto &[id, r] : running())
        n += r.owner ? 1 : 0;
    return n;
}

double ViewLook::alpha(const QWidget *w)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void ViewLook::setAlpha(QWidget *w, double alpha)
{
    alpha = qBound(0.0, alpha, 1.0);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    if (alpha >= 1.0) {
        // Full opacity is kept as having no effect at all, which alpha() reads back as 1. Setting
        // null also deletes the old effect, since the widget owns it.
        if (effect)
            w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

double ViewLook::scale(const QWidget *w)
{
    const QVariant v = w->property("exhScale");
    // An unset property would convert to 0 and shrink the widget to nothing, so it is read as 1.
    return v.isValid() ? v.toDouble() : 1.0;
}

void ViewLook::setScale(QWidget *w, double scale)
{
    w->setProperty("exhScale", scale);
    w->update();
}

double ViewLook::rotation(const QWidget *w)
{
    return w->property("exhRotation").toDouble();
}

void ViewLook::setRotation(QWidget *w, double radians)
{
    w->setProperty("exhRotation", radians);
    w->update();
}

void ViewLook::applyTransform(const QWidget *w, QPainter &painter)
{
    const double s = scale(w), r = rotation(w);
    if (s == 1.0 && r == 0.0)
        return;
    // The last painter call acts on a point first: move the centre to the origin, scale, rotate,
    // move back. In a 100 x 40 widget at scale 2 the corner (0, 0) goes to (-50, -20), then (-100,
    // -40), and ends at (-50, -20).
    const QPointF c = QRectF(w->rect()).center();
    painter.translate(c);
    painter.rotate(r * 180.0 / M_PI);
    painter.scale(s, s);
    painter.translate(-c);
}

void ViewLook::animateAlpha(QWidget *w, int durationMs, double to, std::function<void(bool)> done, int delayMs)
{
    // The starting alpha is read now, not when the delay is over. The lambda can hold the plain
    // pointer w because w is also the owner, and tick() calls no step once the owner is gone.
    const double from = alpha(w);
    ViewAnimation::animate(
        w, "alpha", delayMs, durationMs, ViewAnimation::Curve::EaseInOut,
        [w, from, to](double t) { setAlpha(w, from + (to - from) * t); }, std::move(done));
}

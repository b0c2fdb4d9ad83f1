#pragma once

#include <QByteArray>

#include <functional>

class QObject;
class QPainter;
class QWidget;

// Property animations driven by the current timer source, so tests step them exactly.
namespace ViewAnimation {
enum class Curve { Linear, EaseIn, EaseOut, EaseInOut, Spring };

// Calls step(progress 0..1, eased) every frame from delayMs on, for durationMs, then
// done(true). A later animation with the same owner and key interrupts this one, which
// then gets done(false). Nothing is called once the owner is gone. Returns an id.
int animate(QObject *owner, const QByteArray &key, int delayMs, int durationMs, Curve curve,
            std::function<void(double)> step, std::function<void(bool finished)> done = {});
void cancel(int id);
// Interrupts the animation with that owner and key, if one runs.
void cancel(QObject *owner, const QByteArray &key);
bool isRunning(QObject *owner, const QByteArray &key);
int runningCount();
} // namespace ViewAnimation

// Alpha, scale and rotation of a widget. Alpha goes through an opacity effect; scale and
// rotation are drawn by the widgets that paint themselves (they read them when painting).
namespace ViewLook {
double alpha(const QWidget *w);
void setAlpha(QWidget *w, double alpha);
double scale(const QWidget *w);
void setScale(QWidget *w, double scale);
double rotation(const QWidget *w); // radians
void setRotation(QWidget *w, double radians);
// Applies the widget's scale and rotation about its centre to a painter.
void applyTransform(const QWidget *w, QPainter &painter);
// Animates alpha from its current value.
void animateAlpha(QWidget *w, int durationMs, double to, std::function<void(bool)> done = {}, int delayMs = 0);
} // namespace ViewLook

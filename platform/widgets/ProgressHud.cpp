/*
 * Lays a translucent widget over its parent and paints a rounded box on it with an indicator and
 * up to two texts. The setters store state and ask for a repaint; bezelRect() measures the box and
 * paintEvent() stacks the same pieces from the top down, so a change to the layout has to be made
 * in both. show() and hide() switch m_showing, which steers the spinner timer and decides whether
 * a finished fade really closes the hud. Closing ends in finishHide(), which by default also
 * deletes the widget, so callers should not keep a plain pointer to it beyond that.
 */
#include "platform/widgets/ProgressHud.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/ViewAnimation.h"

namespace {
// Side of the square that holds the spinner, the ring and the marks; a custom image takes its own
// size in points instead.
constexpr int kIndicatorSize = 37;
constexpr int kFadeMs = 300;
constexpr double kPadding = 4;

// Used both to measure in bezelRect() and to draw in paintEvent(), so the box fits the text.
QFont labelFont()
{
    QFont f;
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

QFont detailsFont()
{
    QFont f;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}
} // namespace

// Covers the parent and watches it for resizes. The explicit hide at the end keeps Qt from showing
// this child together with its parent before show() is called.
ProgressHud::ProgressHud(QWidget *view)
    : QWidget(view)
    , m_spinner(std::make_unique<ScopedTimer>())
    , m_delay(std::make_unique<ScopedTimer>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (view) {
        setGeometry(view->rect());
        view->installEventFilter(this);
    }
    QWidget::hide();
}

// Defined here because the unique_ptr members need the full ScopedTimer type to delete it, and the
// header only declares that class.
ProgressHud::~ProgressHud() = default;

ProgressHud *ProgressHud::showHudAddedTo(QWidget *view, bool animated)
{
    auto *hud = new ProgressHud(view);
    hud->show(animated);
    return hud;
}

// A hud that is fading out is already left out, since hide() clears m_showing before the fade
// starts.
QList<ProgressHud *> ProgressHud::hudsIn(QWidget *view)
{
    QList<ProgressHud *> out;
    if (!view)
        return out;
    for (auto *hud : view->findChildren<ProgressHud *>(Qt::FindDirectChildrenOnly))
        if (hud->isShowing())
            out << hud;
    return out;
}

// The spinner timer runs only in Indeterminate mode, so each change of mode has to start or stop
// it.
void ProgressHud::setMode(Mode mode)
{
    m_mode = mode;
    updateSpinner();
    update();
}

void ProgressHud::setLabelText(const QString &text)
{
    m_label = text;
    update();
}

void ProgressHud::setDetailsLabelText(const QString &text)
{
    m_details = text;
    update();
}

void ProgressHud::setCustomImage(const QImage &image)
{
    m_image = image;
    update();
}

void ProgressHud::setProgress(double progress)
{
    // Keeps the ring between empty and full: 1.3 is stored as 1.
    m_progress = qBound(0.0, progress, 1.0);
    update();
}

void ProgressHud::setMargin(double margin) { m_margin = margin; update(); }
void ProgressHud::setYOffset(double offset) { m_yOffset = offset; update(); }
void ProgressHud::setDimBackground(bool dim) { m_dim = dim; update(); }
// Setting a colour also turns the dimming on; to store a colour without it, call
// setDimBackground(false) afterwards.
void ProgressHud::setDimColor(const QColor &color) { m_dimColor = color; m_dim = true; update(); }
void ProgressHud::setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }
void ProgressHud::setSquare(bool square) { m_square = square; update(); }
void ProgressHud::setStyle(Style style) { m_style = style; update(); }
void ProgressHud::setZoomAnimation(bool zoom) { m_zoom = zoom; }
void ProgressHud::setShadow(bool shadow) { m_shadow = shadow; update(); }
void ProgressHud::setCompletion(std::function<void()> completion) { m_completion = std::move(completion); }

void ProgressHud::setUserInteractionEnabled(bool enabled)
{
    m_interactive = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

// Stops a waiting delayed hide first, or the old timer would close the hud that has just been
// shown again. m_showing must be set before updateSpinner(), which starts no timer for a hidden
// hud.
void ProgressHud::show(bool animated)
{
    m_delay->stop();
    m_showing = true;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    QWidget::show();
    raise();
    updateSpinner();
    if (animated) {
        ViewLook::setAlpha(this, 0);
        if (m_zoom)
            ViewLook::setScale(this, 0.5);
        // The scale grows from 0.5 to 1 as t goes from 0 to 1, so halfway it is 0.75.
        ViewAnimation::animate(this, "alpha", 0, kFadeMs, ViewAnimation::Curve::EaseOut, [this](double t) {
            ViewLook::setAlpha(this, t);
            if (m_zoom)
                ViewLook::setScale(this, 0.5 + 0.5 * t);
        });
    } else {
        ViewLook::setAlpha(this, 1);
    }
}

// Cancels a delayed hide, then does nothing if the hud is already hidden or fading out, so the
// completion runs once per showing. A call without animation during a fade does not cut that fade
// short.
void ProgressHud::hide(bool animated)
{
    m_delay->stop();
    if (!m_showing)
        return;
    m_showing = false;
    if (!animated) {
        finishHide();
        return;
    }
    // Starts from the present alpha, so a hide in the middle of the fade-in does not flash to
    // full. From 0.4, half the fade gives 0.2.
    const double from = ViewLook::alpha(this);
    ViewAnimation::animate(
        this, "alpha", 0, kFadeMs, ViewAnimation::Curve::EaseIn,
        [this, from](double t) {
            ViewLook::setAlpha(this, from * (1 - t));
            if (m_zoom)
                ViewLook::setScale(this, 1.0 + 0.5 * t);
        },
        [this](bool) {
            // show() may have been called during the fade; the hud is then in use again and must
            // not be closed.
            if (!m_showing)
                finishHide();
        });
}

// Waits on m_delay and then takes the normal hide path. Both show() and a direct hide() stop that
// timer, so either one cancels the wait.
void ProgressHud::hide(bool animated, int delayMs)
{
    m_delay->start(delayMs, false, [this, animated] { hide(animated); });
}

// Hides and detaches the hud before it runs the completion, so the callback no longer finds it
// among the parent's children and can put up another. With m_removeOnHide off, the widget stays in
// place and can be shown again.
void ProgressHud::finishHide()
{
    m_spinner->stop();
    QWidget::hide();
    // A copy, so that the callback can replace m_completion or delete the hud while it runs.
    auto completion = m_completion;
    if (m_removeOnHide) {
        setParent(nullptr);
        // Deletion waits for the event loop, because this code may be running inside one of the
        // hud's own animation or timer callbacks.
        deleteLater();
    }
    if (completion)
        completion();
}

void ProgressHud::updateSpinner()
{
    if (m_showing && m_mode == Mode::Indeterminate) {
        // A timer that already runs is left alone, so repeated calls do not disturb its beat.
        // Twelve steps of 83 ms make 996 ms, about one turn a second.
        if (!m_spinner->isActive())
            m_spinner->start(83, true, [this] {
                m_spinnerStep = (m_spinnerStep + 1) % 12;
                update();
            });
    } else {
        m_spinner->stop();
    }
}

// Stacks indicator, label and details, takes the widest as the width and adds the margin on every
// side. With a 37 point spinner and a label 20 high, the height is 37 + 4 + 20 + 40 = 101 at the
// default margin.
QRectF ProgressHud::bezelRect() const
{
    const QFontMetricsF lf(labelFont()), df(detailsFont());
    // Two margins lie inside the box and two outside it. In a view 320 wide with margin 20, text
    // gets 240 and the box 280, which leaves 20 free at each side.
    const double maxText = width() - 4 * m_margin;
    double w = 0, h = 0;
    const bool hasIndicator = m_mode != Mode::Text;
    QSizeF indicator;
    if (hasIndicator) {
        indicator = m_mode == Mode::CustomView ? Resources::pointSize(m_image) : QSizeF(kIndicatorSize, kIndicatorSize);
        w = indicator.width();
        h = indicator.height();
    }
    if (!m_label.isEmpty()) {
        const double lw = qMin(lf.horizontalAdvance(m_label), maxText);
        w = qMax(w, lw);
        h += (h > 0 ? kPadding : 0) + lf.height();
    }
    if (!m_details.isEmpty()) {
        // The height of 10000 only gives the wrapped text room to grow; the measured height is
        // what counts.
        const QRectF br = df.boundingRect(QRectF(0, 0, maxText, 10000), Qt::TextWordWrap, m_details);
        w = qMax(w, br.width());
        h += (h > 0 ? kPadding : 0) + br.height();
    }
    w += 2 * m_margin;
    h += 2 * m_margin;
    if (m_square) {
        const double side = qMax(w, h);
        w = h = side;
    }
    const QPointF c = QRectF(rect()).center() + QPointF(0, m_yOffset);
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

void ProgressHud::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Filled before the transform is applied, so zooming moves the box and not the dimmed
    // background.
    if (m_dim)
        p.fillRect(rect(), m_dimColor);
    ViewLook::applyTransform(this, p);
    const QRectF bezel = bezelRect();
    const bool dark = m_style == Style::Dark;
    const QColor fg = dark ? Qt::white : QColor(60, 60, 60);
    if (m_shadow) {
        // Drawn from the outermost ring inwards, with alpha 11 at 8 points out and 34 at 2. The
        // rings overlap, so the shadow darkens towards the box.
        for (int i = 8; i > 0; i -= 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(0.4 * 255 / (i + 1))));
            p.drawRoundedRect(bezel.adjusted(-i, -i, i, i), 10 + i, 10 + i);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(0, 0, 0, 204) : QColor(240, 240, 240, 240));
    p.drawRoundedRect(bezel, 10, 10);

    double y = bezel.top() + m_margin;
    const double cx = bezel.center().x();
    const QRectF ind(cx - kIndicatorSize / 2.0, y, kIndicatorSize, kIndicatorSize);
    switch (m_mode) {
    case Mode::Indeterminate:
        for (int i = 0; i < 12; ++i) {
            QColor c = fg;
            // The spoke just behind m_spinnerStep is solid and the others fade behind it. At step
            // 3, spoke 2 has alpha 1, spoke 1 about 0.93 and spoke 3 only 0.25. Adding 12 keeps
            // the remainder from going negative.
            c.setAlphaF(0.25 + 0.75 * ((i + 12 - m_spinnerStep) % 12) / 11.0);
            p.save();
            p.translate(ind.center());
            p.rotate(i * 30.0);
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            // The spoke reaches 16 from the centre and its round cap 1.5 more, which stays within
            // the 18.5 of half the indicator.
            p.drawLine(QPointF(0, -9), QPointF(0, -16));
            p.restore();
        }
        y += kIndicatorSize;
        break;
    case Mode::Determinate: {
        p.setPen(QPen(QColor(fg.red(), fg.green(), fg.blue(), 60), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ind.adjusted(2, 2, -2, -2));
        p.setPen(QPen(fg, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at the top and the minus sign turns it clockwise: a progress of 0.25 spans -1440,
        // a quarter turn.
        p.drawArc(ind.adjusted(2, 2, -2, -2), 90 * 16, -int(m_progress * 360 * 16));
        y += kIndicatorSize;
        break;
    }
    case Mode::SuccessMark:
    case Mode::ErrorMark: {
        p.setPen(QPen(fg, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ind.adjusted(1, 1, -1, -1));
        if (m_mode == Mode::SuccessMark) {
            QPainterPath check;
            check.moveTo(ind.left() + 10, ind.center().y());
            check.lineTo(ind.left() + 16, ind.bottom() - 11);
            check.lineTo(ind.right() - 9, ind.top() + 12);
            p.drawPath(check);
        } else {
            p.drawLine(ind.topLeft() + QPointF(12, 12), ind.bottomRight() - QPointF(12, 12));
            p.drawLine(ind.topRight() + QPointF(-12, 12), ind.bottomLeft() + QPointF(12, -12));
        }
        y += kIndicatorSize;
        break;
    }
    case Mode::CustomView: {
        const QSizeF s = Resources::pointSize(m_image);
        p.drawImage(QRectF(cx - s.width() / 2, y, s.width(), s.height()), m_image);
        y += s.height();
        break;
    }
    case Mode::Text:
        break;
    }
    p.setPen(fg);
    if (!m_label.isEmpty()) {
        const QFontMetricsF fm(labelFont());
        // Without an indicator the label is the first piece and gets no gap above it, as in
        // bezelRect().
        if (m_mode != Mode::Text)
            y += kPadding;
        p.setFont(labelFont());
        // bezelRect() caps the label's share of the width, so a longer label is cut here to one
        // line ending in "…".
        const QString text = fm.elidedText(m_label, Qt::ElideRight, bezel.width() - 2 * m_margin);
        p.drawText(QRectF(bezel.left(), y, bezel.width(), fm.height()), Qt::AlignCenter, text);
        y += fm.height();
    }
    if (!m_details.isEmpty()) {
        y += kPadding;
        p.setFont(detailsFont());
        p.drawText(QRectF(bezel.left() + m_margin, y, bezel.width() - 2 * m_margin, bezel.bottom() - y),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_details);
    }
}

// Follows the parent's size and passes the event on, so the parent still handles its own resize.
bool ProgressHud::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ProgressHud::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(m_interactive);
}

void ProgressHud::mouseReleaseEvent(QMouseEvent *event)
{
    event->setAccepted(m_interactive);
}

// The key window may be missing too, so callers must still check for null.
static QWidget *hostOrWindow(QWidget *view)
{
    return view ? view : PhoneWindow::keyWindow();
}

// The 700 ms count from this call and include the 300 ms fade-in. With the fade-out the hud lasts
// about a second and then deletes itself, so the returned pointer is only good for that long.
ProgressHud *ProgressHud::showIcon(const QString &text, const QString &iconName, QWidget *view)
{
    view = hostOrWindow(view);
    if (!view)
        return nullptr;
    auto *hud = new ProgressHud(view);
    hud->setLabelText(text);
    hud->setCustomImage(Resources::image(iconName));
    hud->setMode(Mode::CustomView);
    hud->show(true);
    hud->hide(true, 700);
    return hud;
}

ProgressHud *ProgressHud::showError(const QString &text, QWidget *view)
{
    return showIcon(text, QStringLiteral("error.png"), view);
}

ProgressHud *ProgressHud::showSuccess(const QString &text, QWidget *view)
{
    return showIcon(text, QStringLiteral("success.png"), view);
}

// Stays in the default Indeterminate mode, so show() starts the spinner. Once the caller hides it,
// the hud removes itself.
ProgressHud *ProgressHud::showMessage(const QString &text, QWidget *view)
{
    view = hostOrWindow(view);
    if (!view)
        return nullptr;
    auto *hud = new ProgressHud(view);
    hud->setLabelText(text);
    hud->setDimBackground(true);
    hud->show(true);
    return hud;
}

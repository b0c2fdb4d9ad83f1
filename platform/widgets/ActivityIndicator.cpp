/*
 * Draws a wheel whose bright spoke moves round as a timer advances m_step. Starting shows the
 * widget, and stopping hides it unless told otherwise. The step is kept, so a restart goes on from
 * the same position.
 */
#include "platform/widgets/ActivityIndicator.h"

#include <QPainter>

#include "platform/widgets/TimerSource.h"

ActivityIndicator::ActivityIndicator(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_timer(std::make_unique<ScopedTimer>())
{
    resize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ActivityIndicator::~ActivityIndicator() = default;

QSize ActivityIndicator::sizeHint() const
{
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::startAnimating()
{
    // A second call must not restart the timer.
    if (m_animating)
        return;
    m_animating = true;
    show();
    m_timer->start(83, true, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ActivityIndicator::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (hides && !m_animating)
        hide();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = m_style == Style::Gray ? QColor(100, 100, 100) : Qt::white;
    const double r = qMin(width(), height()) / 2.0;
    p.translate(rect().center() + QPointF(0.5, 0.5));
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        // Opacity runs from 0.2 at spoke m_step up to 1.0 at the spoke before it. With m_step 3,
        // spoke 3 gives 0 / 11 and spoke 2 gives 11 / 11.
        c.setAlphaF(0.2 + 0.8 * ((i + 12 - m_step) % 12) / 11.0);
        // The pen is a fifth of the radius: 2 at size 20, 3.7 at size 37.
        p.setPen(QPen(c, qMax(2.0, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.5), QPointF(0, -r * 0.9));
        p.rotate(30);
    }
}

/*
 * Draws a progress value as a ring or pie with a percent label, and wraps it in a dark disc that
 * removes itself when done. Setters store a value and call update(); paintEvent then works out
 * text, colours and angles from the stored fields. PBPGView passes progress on to its inner view
 * and starts its fade at 1.
 */
#include "ui/RoundProgressViews.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

#include "platform/widgets/ViewAnimation.h"
#include "platform/widgets/PlainLabel.h"

LFRoundProgressView::LFRoundProgressView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_percentFont.setPixelSize(12);
    m_percentFont.setBold(true);
    resize(37, 37);
    m_label = plainLabel(this, percentText(0));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(rect());
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString LFRoundProgressView::percentText(float progress)
{
    // Rounds before formatting: 0.456 gives 45.6, then 46, shown as "46%".
    return QString::asprintf("%.0f%%", double(std::lround(double(progress) * 100)));
}

void LFRoundProgressView::setProgress(float progress)
{
    m_progress = progress;
    update();
}

void LFRoundProgressView::setPercentShow(bool show)
{
    m_percentShow = show;
    m_label->setVisible(show);
    update();
}

void LFRoundProgressView::resizeEvent(QResizeEvent *)
{
    m_label->setGeometry(rect());
}

void LFRoundProgressView::paintEvent(QPaintEvent *)
{
    if (m_percentShow) {
        m_label->setText(percentText(m_progress));
        m_label->setFont(m_percentFont);
        m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_percentColor.name(QColor::HexArgb)));
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    // Negative turns it clockwise: 0.25 gives -90 degrees, or -1440 in Qt's sixteenths, starting
    // from 12 o'clock (90 * 16).
    const double span = -360.0 * m_progress; // Qt angles run counter-clockwise
    if (m_annular) {
        // The pen straddles the circle, so half its width is kept free: 37 wide with a line of 4
        // gives r = 16.5, and the stroke ends at 18.5, the widget's edge.
        const double r = (std::min(w, h) - m_lineWidth) / 2;
        const QRectF circle(w / 2 - r, h / 2 - r, 2 * r, 2 * r);
        p.setPen(QPen(m_backgroundTint, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(circle);
        const Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
        p.setPen(QPen(m_progressTint, m_lineWidth, Qt::SolidLine, caps[qBound(0, m_cap, 2)]));
        p.drawArc(circle, 90 * 16, int(span * 16));
    } else {
        const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(m_progressTint, 2));
        p.setBrush(m_backgroundTint);
        p.drawEllipse(disc);
        const double r = (std::min(w, h) - 4) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(m_progressBackground);
        p.drawPie(QRectF(w / 2 - r, h / 2 - r, 2 * r, 2 * r), 90 * 16, int(span * 16));
    }
}

PBPGView::PBPGView(QWidget *parent)
    : QWidget(parent)
{
    m_progressView = new LFRoundProgressView(this);
    m_progressView->resize(40, 40);
}

void PBPGView::setProgress(float progress)
{
    m_progress = progress;
    m_progressView->setProgress(progress);
    // The flag lets one fade start however often 1 is reported, and a later lower value does not
    // stop it. The view deletes itself afterwards, so callers must drop their pointer.
    if (progress >= 1 && !m_finishing) {
        m_finishing = true;
        ViewLook::animateAlpha(this, 500, 0, [this](bool) {
            QWidget::hide();
            setParent(nullptr);
            deleteLater();
        });
    }
}

void PBPGView::resizeEvent(QResizeEvent *)
{
    m_progressView->setGeometry(rect().adjusted(5, 5, -5, -5));
}

void PBPGView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawEllipse(QRectF(rect()));
}

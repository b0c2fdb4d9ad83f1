/*
 * Draws a map without tiles by projecting degrees linearly around m_center. The setters store a
 * coordinate and schedule a repaint; paintEvent then draws background, grid, user dot and pin in
 * that order, so the pin covers the dot. The grid and pointOf share one scale and one map size,
 * which keeps markers and lines aligned. While the centre is invalid, latitude 0 and longitude 0
 * stand in for it.
 */
#include "chat/LocationMapView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "chat/DesktopReverseGeocoder.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// Height of the label strip at the bottom; mapSize() subtracts what resizeEvent() gives to the
// label, so both must use this value.
constexpr int kCoordinatesHeight = 30;

// At 60° the factor is 0.5; beyond about 87.1° the floor of 0.05 takes over, which also keeps the
// division in pixelsPerDegree away from zero.
double lonScale(double latitude)
{
    // Degrees of longitude shrink towards the poles; keep a floor so the poles still draw.
    return qMax(0.05, qCos(qDegreesToRadians(latitude)));
}
} // namespace

LocationMapView::LocationMapView(QWidget *parent)
    : QWidget(parent)
{
    m_coordinates = plainLabel(this);
    m_coordinates->setAlignment(Qt::AlignCenter);
    m_coordinates->setStyleSheet(QStringLiteral("background: rgba(255,255,255,220); color: rgb(60,60,60); font-size: 14px;"));
}

void LocationMapView::setRegionCenter(const QGeoCoordinate &center)
{
    // Moves only the centre and its label; the pin changes through setPin() alone.
    m_center = center;
    m_coordinates->setText(coordinateText());
    update();
}

void LocationMapView::setPin(const QGeoCoordinate &pin)
{
    m_pin = pin;
    update();
}

void LocationMapView::setUserPosition(const QGeoCoordinate &position)
{
    m_user = position;
    update();
}

QString LocationMapView::coordinateText() const
{
    return m_center.isValid() ? DesktopReverseGeocoder::placemarkName(m_center) : QString();
}

// At latitude 60 a 300 x 400 map gives min(300 / 0.005, 400 / 0.01) = min(60000, 40000) = 40000,
// so here the height decides.
double LocationMapView::pixelsPerDegree(const QSizeF &size, double latitude)
{
    // The region is fitted: the span fits both ways, so the tighter side decides.
    return qMin(size.width() / (kSpanDegrees * lonScale(latitude)), size.height() / kSpanDegrees);
}

QSizeF LocationMapView::mapSize() const
{
    // A widget shorter than the label strip still gets a map height of 1 rather than zero or a
    // negative one.
    return QSizeF(width(), qMax(1, height() - kCoordinatesHeight));
}

QPointF LocationMapView::pointOf(const QGeoCoordinate &coordinate) const
{
    const QSizeF size = mapSize();
    const double latitude = m_center.isValid() ? m_center.latitude() : 0;
    const double longitude = m_center.isValid() ? m_center.longitude() : 0;
    const double scale = pixelsPerDegree(size, latitude);
    // Latitude grows upwards but y grows downwards, hence the minus in the second term.
    return {size.width() / 2 + (coordinate.longitude() - longitude) * scale * lonScale(latitude),
            size.height() / 2 - (coordinate.latitude() - latitude) * scale};
}

void LocationMapView::resizeEvent(QResizeEvent *)
{
    m_coordinates->setGeometry(0, height() - kCoordinatesHeight, width(), kCoordinatesHeight);
}

void LocationMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = mapSize();
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor(242, 239, 233));

    const double latitude = m_center.isValid() ? m_center.latitude() : 0;
    const double longitude = m_center.isValid() ? m_center.longitude() : 0;
    const double scale = pixelsPerDegree(size, latitude);
    const double xScale = scale * lonScale(latitude);
    // Grid lines on whole thousandths of a degree; every fifth one stronger.
    const QPen thin(QColor(214, 208, 196), 1);
    const QPen strong(QColor(190, 182, 168), 1.5);
    const double halfLon = size.width() / 2 / xScale;
    const double halfLat = size.height() / 2 / scale;
    // Starts at the grid line on or just left of the edge. The index counts from degree zero, not
    // from the edge, so the strong lines stay on the same meridians when the centre moves: 10.005°
    // is i = 10005 and strong. Multiplying the index also avoids the rounding drift of adding up
    // steps.
    for (qint64 i = qint64(qFloor((longitude - halfLon) / kGridDegrees)); i * kGridDegrees <= longitude + halfLon; ++i) {
        const double x = size.width() / 2 + (i * kGridDegrees - longitude) * xScale;
        painter.setPen(i % 5 == 0 ? strong : thin);
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    for (qint64 i = qint64(qFloor((latitude - halfLat) / kGridDegrees)); i * kGridDegrees <= latitude + halfLat; ++i) {
        const double y = size.height() / 2 - (i * kGridDegrees - latitude) * scale;
        painter.setPen(i % 5 == 0 ? strong : thin);
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }

    if (m_user.isValid()) {
        const QPointF p = pointOf(m_user);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0, 122, 255));
        painter.drawEllipse(p, 7, 7);
    }
    if (m_pin.isValid()) {
        // A pin standing with its tip on the coordinate.
        const QPointF tip = pointOf(m_pin);
        const QPointF head(tip.x(), tip.y() - 24);
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        painter.drawLine(tip, head);
        painter.setPen(QPen(QColor(150, 20, 20), 1));
        painter.setBrush(QColor(220, 40, 40));
        painter.drawEllipse(head, 8, 8);
        painter.setBrush(QColor(255, 255, 255, 150));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(head.x() - 3, head.y() - 3), 2.5, 2.5);
    }
}

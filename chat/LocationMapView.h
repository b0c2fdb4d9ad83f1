#pragma once

#include <QGeoCoordinate>
#include <QWidget>

class QLabel;

// The map of the location screen without tiles: a grid of 0.001° lines over a region of
// 0.01° of latitude and longitude (the shorter side fits the span), the pin at the centre,
// the user's position as a blue dot and the centre's coordinates as plain text below.
class LocationMapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kSpanDegrees = 0.01;
    static constexpr double kGridDegrees = 0.001;

    explicit LocationMapView(QWidget *parent = nullptr);

    // Centres the region on the coordinate and stands the one pin there.
    void setRegionCenter(const QGeoCoordinate &center);
    QGeoCoordinate regionCenter() const { return m_center; }
    // An invalid coordinate takes the pin away.
    void setPin(const QGeoCoordinate &pin);
    int pinCount() const { return m_pin.isValid() ? 1 : 0; }
    QGeoCoordinate pin() const { return m_pin; }
    // The user's position (picking); invalid hides the dot.
    void setUserPosition(const QGeoCoordinate &position);
    QString coordinateText() const;

    // Pixels per degree of latitude for a view of this size at this latitude, and the
    // point of a coordinate; public for the tests of the fit.
    static double pixelsPerDegree(const QSizeF &size, double latitude);
    QPointF pointOf(const QGeoCoordinate &coordinate) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSizeF mapSize() const;

    QGeoCoordinate m_center;
    QGeoCoordinate m_pin;
    QGeoCoordinate m_user;
    QLabel *m_coordinates = nullptr;
};

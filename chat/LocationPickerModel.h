#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>

#include <memory>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class ReverseGeocoder;
struct LocationError;

// What the location screen shows, without widgets. Picking: follows the user's position,
// looks up the address of every position reported and, once an address is found, puts the
// pin on the position the user was at when it arrived and allows sending. Viewing: one pin
// on a given coordinate from the start, nothing followed.
class LocationPickerModel : public QObject
{
    Q_OBJECT
public:
    // How long the source has for a first position before it counts as not found.
    static constexpr int kFirstFixTimeoutMs = 15000;

    // Picking. `source` may be null (no position service); the model takes it over.
    LocationPickerModel(QGeoPositionInfoSource *source, std::unique_ptr<ReverseGeocoder> geocoder,
                        QObject *parent = nullptr);
    // Viewing.
    explicit LocationPickerModel(const QGeoCoordinate &coordinate, QObject *parent = nullptr);
    ~LocationPickerModel() override;

    bool isSendLocation() const { return m_isSendLocation; }
    // Picking: starts following the position (the progress hint shows, send is off).
    void startLocation();

    // The progress hint "locating" is up.
    bool isLocating() const { return m_locating; }
    // An address was found: the pin stands and send is on.
    bool canSend() const { return m_isSendLocation && m_located; }
    // The pin's position (invalid while none stands); in picking mode the position whose
    // address was found last.
    QGeoCoordinate currentCoordinate() const { return m_current; }
    // The latest position the source reported (picking).
    QGeoCoordinate userPosition() const { return m_userPosition; }
    QString addressString() const { return m_addressString; }

signals:
    void changed();
    // An alert with no title and this message is to be shown.
    void alertRequested(const QString &message);

private:
    void positionUpdated(const QGeoPositionInfo &info);
    void geocoded(const QStringList &placemarkNames, const QString &error);
    void failed(const LocationError &error);
    void removeToLocation(const QGeoCoordinate &coordinate);

    bool m_isSendLocation = false;
    bool m_locating = false;
    bool m_located = false;
    QGeoCoordinate m_current;
    QGeoCoordinate m_userPosition;
    QString m_addressString;
    QPointer<QGeoPositionInfoSource> m_source;
    std::unique_ptr<ReverseGeocoder> m_geocoder;
};

#include "chat/LocationPickerModel.h"

#include <QGeoPositionInfoSource>

#include "chat/PositionSources.h"
#include "chat/ReverseGeocoder.h"

LocationPickerModel::LocationPickerModel(QGeoPositionInfoSource *source, std::unique_ptr<ReverseGeocoder> geocoder,
                                         QObject *parent)
    : QObject(parent)
    , m_isSendLocation(true)
    , m_source(source)
    , m_geocoder(std::move(geocoder))
{
    if (!m_source)
        return;
    m_source->setParent(this);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationPickerModel::positionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        if (error != QGeoPositionInfoSource::NoError)
            failed(PositionSources::errorFrom(error));
    });
}

LocationPickerModel::LocationPickerModel(const QGeoCoordinate &coordinate, QObject *parent)
    : QObject(parent)
{
    if (coordinate.isValid())
        removeToLocation(coordinate);
}

LocationPickerModel::~LocationPickerModel()
{
    if (m_source)
        m_source->stopUpdates();
}

void LocationPickerModel::startLocation()
{
    if (!m_isSendLocation)
        return;
    m_locating = true;
    emit changed();
    if (!m_source) {
        // Nothing can locate the user here: report it as a position that cannot be found.
        failed(PositionSources::noSourceError());
        return;
    }
    m_source->startUpdates();
    // A source that never finds a position (a position service that is not running) then
    // reports a time-out, which the screen shows like a position that cannot be found.
    m_source->requestUpdate(kFirstFixTimeoutMs);
}

void LocationPickerModel::positionUpdated(const QGeoPositionInfo &info)
{
    if (!info.coordinate().isValid())
        return;
    m_userPosition = info.coordinate();
    emit changed();
    if (!m_geocoder)
        return;
    QPointer<LocationPickerModel> guard(this);
    m_geocoder->reverseGeocode(info.coordinate(), [guard](const QStringList &names, const QString &error) {
        if (guard)
            guard->geocoded(names, error);
    });
}

void LocationPickerModel::geocoded(const QStringList &placemarkNames, const QString &error)
{
    if (!error.isEmpty() || placemarkNames.isEmpty())
        return;
    m_addressString = placemarkNames.first();
    // The coordinate sent with this address is where the user is now, as with a map that
    // tracks the user while the lookup runs.
    removeToLocation(m_userPosition);
}

void LocationPickerModel::failed(const LocationError &error)
{
    m_locating = false;
    emit changed();
    if (error.code == 0)
        emit alertRequested(error.recoverySuggestion);
}

void LocationPickerModel::removeToLocation(const QGeoCoordinate &coordinate)
{
    m_locating = false;
    m_current = coordinate;
    m_located = true;
    emit changed();
}

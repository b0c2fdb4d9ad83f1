#pragma once

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "platform/widgets/ViewController.h"

class LocationMapView;
class LocationPickerModel;
class LocationViewDelegate;
class QGeoCoordinate;
class QGeoPositionInfoSource;
class QPushButton;
class ReverseGeocoder;

// The chat's location screen. Picking (from the more panel): follows the user, names the
// position and hands latitude, longitude and address to its delegate on send. Viewing (a
// location bubble): one pin on the given coordinate, no send button, no address.
class LocationViewController : public ViewController
{
    Q_OBJECT
public:
    // What picking locates with; the maker is injectable (tests), by default the source the
    // setting chooses and the desktop geocoder.
    struct Services
    {
        QGeoPositionInfoSource *source = nullptr;
        std::unique_ptr<ReverseGeocoder> geocoder;
    };
    using ServicesMaker = std::function<Services()>;
    static ServicesMaker &servicesMaker();

    // Picking; takes the source over (null: no position service).
    LocationViewController(QGeoPositionInfoSource *source, std::unique_ptr<ReverseGeocoder> geocoder,
                           QWidget *parent = nullptr);
    // Viewing at a coordinate.
    explicit LocationViewController(const QGeoCoordinate &coordinate, QWidget *parent = nullptr);
    ~LocationViewController() override;

    // "latitude" and "longitude" open the viewer there; otherwise the picker, which sends to
    // "delegate" (an object that is a LocationViewDelegate).
    static ViewController *fromProperties(const QVariantMap &properties);

    // Not retained: `owner` is the object behind the delegate; nothing is sent once it is gone.
    void setDelegate(LocationViewDelegate *delegate, QObject *owner);
    void sendLocation();

    LocationPickerModel *model() const { return m_model; }
    LocationMapView *mapView() const { return m_mapView; }
    // Null in viewing mode.
    QPushButton *sendButton() const { return m_sendButton; }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void back();
    void showState();
    void showAlert(const QString &message);

    LocationPickerModel *m_model = nullptr;
    LocationMapView *m_mapView = nullptr;
    QPushButton *m_sendButton = nullptr;
    LocationViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateOwner;
    bool m_invalidCoordinate = false;
};

/*
 * Shows a given coordinate or lets the user send the current position; LocationPickerModel holds
 * the state and this screen displays it. fromProperties chooses the mode, and the constructor used
 * builds the matching model. viewDidLoad creates the map, connects the model's signals and, when
 * picking, adds the send button and starts locating. From then on changed() runs showState, which
 * reads the model afresh instead of tracking differences.
 */
#include "chat/LocationViewController.h"

#include <QGeoPositionInfoSource>
#include <QPushButton>

#include "chat/DesktopReverseGeocoder.h"
#include "chat/LocationMapView.h"
#include "chat/LocationPickerModel.h"
#include "chat/LocationViewDelegate.h"
#include "chat/PositionSources.h"
#include "platform/Alerts.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"

namespace {
// A missing key or a value that does not convert gives nullopt, which keeps it apart from a real 0
// degrees.
std::optional<double> degreesIn(const QVariantMap &properties, const QString &key)
{
    bool ok = false;
    const double value = properties.value(key).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
} // namespace

// One maker for the whole process, returned by reference: assigning to it affects pickers made
// later by fromProperties, and an empty one means the defaults.
LocationViewController::ServicesMaker &LocationViewController::servicesMaker()
{
    static ServicesMaker maker;
    return maker;
}

LocationViewController::LocationViewController(QGeoPositionInfoSource *source, std::unique_ptr<ReverseGeocoder> geocoder,
                                               QWidget *parent)
    : ViewController(parent)
    , m_model(new LocationPickerModel(source, std::move(geocoder), this))
{
}

LocationViewController::LocationViewController(const QGeoCoordinate &coordinate, QWidget *parent)
    : ViewController(parent)
    , m_model(new LocationPickerModel(coordinate, this))
    , m_invalidCoordinate(!coordinate.isValid())
{
}

LocationViewController::~LocationViewController() = default;

ViewController *LocationViewController::fromProperties(const QVariantMap &properties)
{
    // One key is enough to choose viewing. If the other is missing or not a number, the coordinate
    // is invalid and viewDidLoad shows a hint; the picker does not open instead.
    if (properties.contains(QStringLiteral("latitude")) || properties.contains(QStringLiteral("longitude"))) {
        const auto latitude = degreesIn(properties, QStringLiteral("latitude"));
        const auto longitude = degreesIn(properties, QStringLiteral("longitude"));
        return new LocationViewController(latitude && longitude ? QGeoCoordinate(*latitude, *longitude)
                                                                : QGeoCoordinate());
    }
    Services services;
    if (servicesMaker()) {
        services = servicesMaker()();
    } else {
        services.source = PositionSources::createFromSetting();
        services.geocoder = std::make_unique<DesktopReverseGeocoder>();
    }
    auto *picker = new LocationViewController(services.source, std::move(services.geocoder));
    QObject *owner = ScreenRegistry::objectIn(properties, QStringLiteral("delegate"));
    // A missing object, or one that does not implement the interface, leaves the picker without a
    // delegate; sending then only closes the screen.
    if (auto *delegate = dynamic_cast<LocationViewDelegate *>(owner))
        picker->setDelegate(delegate, owner);
    return picker;
}

void LocationViewController::setDelegate(LocationViewDelegate *delegate, QObject *owner)
{
    m_delegate = delegate;
    m_delegateOwner = owner;
}

void LocationViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("location.messageType")));
    setLeftBarButtonItem({{}, Resources::image(QStringLiteral("back")), [this] { back(); }, {}});

    m_mapView = new LocationMapView(this);
    m_mapView->setGeometry(rect());
    m_mapView->show();

    // Must come before startLocation(), which emits changed() at once and, without a source, may
    // also request an alert; connected later, that alert would be lost.
    connect(m_model, &LocationPickerModel::changed, this, &LocationViewController::showState);
    connect(m_model, &LocationPickerModel::alertRequested, this, &LocationViewController::showAlert);

    if (m_model->isSendLocation()) {
        // A 60 x 44 holder: the bar keeps the size of custom views other than bare buttons.
        auto *holder = new QWidget;
        holder->resize(60, 44);
        m_sendButton = new QPushButton(StringTable::text(QStringLiteral("send")), holder);
        m_sendButton->setGeometry(0, 0, 60, 44);
        m_sendButton->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: transparent; color: rgb(32,134,158); font-size: 16px; }"
            "QPushButton:pressed { color: white; }"
            "QPushButton:disabled { color: rgba(32,134,158,90); }"));
        m_sendButton->setEnabled(false);
        connect(m_sendButton, &QPushButton::clicked, this, &LocationViewController::sendLocation);
        BarButtonItem send;
        send.customView = holder;
        setRightBarButtonItem(send);
        m_model->startLocation();
    } else if (m_invalidCoordinate) {
        showHint(StringTable::text(QStringLiteral("location.invalid")));
    }
    // Viewing depends on this call: its model took the coordinate in the constructor, before
    // changed() was connected.
    showState();
}

void LocationViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // The map is null until viewDidLoad() has built it.
    if (m_mapView)
        m_mapView->setGeometry(rect());
}

void LocationViewController::showState()
{
    if (!m_mapView)
        return;
    // Compares the model with what is on screen, so repeated changed() signals do not show the
    // progress hint again while it is up.
    const bool hudShown = HUD() && HUD()->isShowing();
    if (m_model->isLocating() && !hudShown)
        showHudInView(this, StringTable::text(QStringLiteral("location.ongoning")));
    else if (!m_model->isLocating() && hudShown)
        hideHud();
    if (m_sendButton)
        m_sendButton->setEnabled(m_model->canSend());
    // The located position wins over the latest reported one, so the map centres on what would be
    // sent. Before an address is found it follows the user, and with neither position the centre
    // stays as it was.
    const QGeoCoordinate current = m_model->currentCoordinate();
    if (current.isValid())
        m_mapView->setRegionCenter(current);
    else if (m_model->userPosition().isValid())
        m_mapView->setRegionCenter(m_model->userPosition());
    // An invalid coordinate is passed on purpose: it takes the pin away.
    m_mapView->setPin(current);
    m_mapView->setUserPosition(m_model->userPosition());
}

void LocationViewController::showAlert(const QString &message)
{
    AlertRequest alert;
    alert.message = message;
    alert.buttons = {StringTable::text(QStringLiteral("ok"))};
    Alerts::presenter().present(std::move(alert));
}

void LocationViewController::sendLocation()
{
    // The method is public, so the disabled button alone does not keep calls out before a position
    // is located.
    if (!m_model->canSend())
        return;
    const QGeoCoordinate current = m_model->currentCoordinate();
    // m_delegate is a plain pointer that does not notice destruction; the QPointer to its owner
    // turns null then and prevents the call.
    if (m_delegate && m_delegateOwner)
        m_delegate->sendLocationLatitude(current.latitude(), current.longitude(), m_model->addressString());
    back();
}

void LocationViewController::back()
{
    // Without a navigation controller there is nothing to pop, and the screen stays.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

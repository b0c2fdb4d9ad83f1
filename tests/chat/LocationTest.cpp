// The location picker and viewer: what enables send, which address wins, the alerts on
// failures, the viewer's single pin, the chat's round trip and where positions come from.
#include <QCoreApplication>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "chat/ChatViewController.h"
#include "chat/IMChatBarMoreView.h"
#include "chat/IMMessageToolBar.h"
#include "chat/XHMessageTextView.h"
#include "chat/DesktopReverseGeocoder.h"
#include "chat/LocationMapView.h"
#include "chat/LocationPickerModel.h"
#include "chat/LocationViewController.h"
#include "chat/PositionSources.h"
#include "chat/RouterEvents.h"
#include "core/net/SessionKeys.h"
#include "platform/Alerts.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/ViewAnimation.h"
#include "support/TestUtil.h"

#include "ChatTestSupport.h"

namespace {
// A position source the test drives.
class FakePositionSource : public QGeoPositionInfoSource
{
public:
    FakePositionSource()
        : QGeoPositionInfoSource(nullptr)
    {
    }
    // Gives an invalid position, so the model can learn a place only through report().
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { started = true; }
    void stopUpdates() override { started = false; }
    // Only notes the timeout. No time runs here, so a test that wants the timeout error has to
    // call fail() itself.
    void requestUpdate(int timeout) override { requestedTimeout = timeout; }

    // The signal goes out within this call, so directly connected slots have run by the time it
    // returns.
    void report(double latitude, double longitude)
    {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc()));
    }
    void fail(Error error) { emit errorOccurred(error); }

    bool started = false;
    int requestedTimeout = -1;
};

// A geocoder whose answers the test gives, in any order.
class ManualGeocoder : public ReverseGeocoder
{
public:
    // Keeps the completion next to its coordinate, so a test can answer requests out of order,
    // late or more than once.
    struct Request
    {
        QGeoCoordinate coordinate;
        Completion done;
    };
    // The vector belongs to the test, so requests stay readable there after the geocoder has been
    // moved into a model or screen. It has to exist for as long as the geocoder is asked.
    explicit ManualGeocoder(std::vector<Request> *requests)
        : m_requests(requests)
    {
    }
    void reverseGeocode(const QGeoCoordinate &coordinate, Completion done) override
    {
        m_requests->push_back({coordinate, std::move(done)});
    }

private:
    std::vector<Request> *m_requests;
};

const QGeoCoordinate kPeople(31.23042, 121.47370);
const QGeoCoordinate kBund(31.24000, 121.49000);

// The hint may not exist yet, so the pointer is tested before it is asked whether it shows.
bool hudShowing(ViewController *screen)
{
    return screen->HUD() && screen->HUD()->isShowing();
}
} // namespace

class LocationPickerTest : public ::testing::Test
{
protected:
    // Also called from inside a test to begin again with a new model, so it has to clear what the
    // previous round left behind.
    void SetUp() override
    {
        StringTable::load();
        // The model goes before the list is cleared, because its geocoder holds a pointer to that
        // list.
        model.reset();
        requests.clear();
        source = new FakePositionSource;
        model = std::make_unique<LocationPickerModel>(source, std::make_unique<ManualGeocoder>(&requests));
    }

    // An empty name gives an empty list without an error, that is, a lookup that worked but found
    // no address. A request number that does not exist throws from at().
    void answer(size_t request, const QString &name)
    {
        requests.at(request).done(name.isEmpty() ? QStringList() : QStringList{name}, {});
    }

    FakePositionSource *source = nullptr;
    std::vector<ManualGeocoder::Request> requests;
    // Declared last and so destroyed first, while the request list its geocoder points to still
    // exists.
    std::unique_ptr<LocationPickerModel> model;
};

TEST_F(LocationPickerTest, SendStaysOffUntilAnAddressIsFound)
{
    model->startLocation();
    EXPECT_TRUE(source->started);
    // A source that stays silent must time out into the "not found" alert.
    EXPECT_GT(source->requestedTimeout, 0);
    EXPECT_TRUE(model->isLocating());
    EXPECT_FALSE(model->canSend());

    source->report(kPeople.latitude(), kPeople.longitude());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].coordinate, kPeople);
    EXPECT_FALSE(model->canSend()) << "a position alone is not enough";
    // The coordinate to send is set together with the address, not when the position comes in.
    EXPECT_FALSE(model->currentCoordinate().isValid());

    // Failed lookups and empty answers change nothing.
    requests[0].done({}, QStringLiteral("network down"));
    requests[0].done({QStringLiteral("ignored")}, QStringLiteral("error with a name"));
    answer(0, {});
    EXPECT_TRUE(model->isLocating());
    EXPECT_FALSE(model->canSend());
    EXPECT_TRUE(model->addressString().isEmpty());

    answer(0, QStringLiteral("人民广场"));
    EXPECT_FALSE(model->isLocating());
    EXPECT_TRUE(model->canSend());
    EXPECT_EQ(model->addressString(), QStringLiteral("人民广场"));
    EXPECT_EQ(model->currentCoordinate(), kPeople);
}

TEST_F(LocationPickerTest, LatestSuccessfulAddressWinsWithThePositionAtItsArrival)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<size_t, QString>> answers; // request, name ("" fails)
        QString address;
    };
    const std::vector<Case> cases = {
        {"in order", {{0, "first"}, {1, "second"}}, "second"},
        {"out of order: the later arrival wins", {{1, "second"}, {0, "first"}}, "first"},
        {"a failure after a success keeps it", {{0, "first"}, {1, ""}}, "first"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, so an address from the case before cannot satisfy the checks.
        SetUp();
        model->startLocation();
        // Both positions come in before any answer, so two lookups are open at once and can be
        // answered in either order.
        source->report(kPeople.latitude(), kPeople.longitude());
        source->report(kBund.latitude(), kBund.longitude());
        ASSERT_EQ(requests.size(), 2u);
        for (const auto &[request, name] : c.answers)
            answer(request, name);
        EXPECT_EQ(model->addressString(), c.address);
        // Whichever lookup answered, the user stood at the second position when it came.
        EXPECT_EQ(model->currentCoordinate(), kBund);
    }

    // The pin stays where the last address arrived while the user walks on.
    SetUp();
    model->startLocation();
    source->report(kPeople.latitude(), kPeople.longitude());
    answer(0, QStringLiteral("first"));
    // This starts a second lookup that stays unanswered, so the user's position moves on while the
    // coordinate to send stays with the first address.
    source->report(kBund.latitude(), kBund.longitude());
    EXPECT_EQ(model->currentCoordinate(), kPeople);
    EXPECT_EQ(model->userPosition(), kBund);
    EXPECT_EQ(model->addressString(), QStringLiteral("first"));
}

class LocationScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StringTable::load();
        PhoneScreen::setSize(320, 568);
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
    }
    // The navigation goes first, because taking its screens down can queue further deletions. The
    // pending deletions are then carried out by hand, as no event loop is running that would do
    // it.
    void TearDown() override
    {
        nav.reset();
        // Hints fading out and closed screens go by deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pushes `screen` on a shown navigation stack.
    template<class Screen>
    Screen *show(Screen *screen)
    {
        // Assigning the new stack destroys the one from an earlier call together with its screens,
        // so a test can show several screens in turn.
        nav = std::make_unique<NavigationController>(new ViewController);
        nav->resize(320, 568);
        nav->show();
        // Pushed without animation, so the screen is on top at once.
        nav->pushViewController(screen, false);
        // Lets queued layout and start-up work run before the test looks at the screen.
        drainEvents();
        return screen;
    }

    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<NavigationController> nav;
};

TEST_F(LocationScreenTest, FailuresHideTheHintAndOnlyNoPositionAlerts)
{
    struct Case
    {
        const char *name;
        bool hasSource;
        QGeoPositionInfoSource::Error error;
        // Holds the expected message text. The table is filled after StringTable::load() has run
        // in SetUp.
        QString alert; // empty: none
    };
    // A timeout and a missing service are the two cases that alert. Refused access and a closed
    // source end the search silently.
    const std::vector<Case> cases = {
        {"no position found", true, QGeoPositionInfoSource::UpdateTimeoutError,
         StringTable::text(QStringLiteral("location.notFoundSuggestion"))},
        {"access refused", true, QGeoPositionInfoSource::AccessError, {}},
        {"source closed", true, QGeoPositionInfoSource::ClosedError, {}},
        {"no position service at all", false, QGeoPositionInfoSource::NoError,
         StringTable::text(QStringLiteral("location.noSourceSuggestion"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts from the case before would spoil the count of one below.
        alerts->clear();
        std::vector<ManualGeocoder::Request> requests;
        auto *source = c.hasSource ? new FakePositionSource : nullptr;
        auto *screen = show(new LocationViewController(source, std::make_unique<ManualGeocoder>(&requests)));
        // With a source the hint shows until the failure arrives. Without one there is nothing to
        // wait for, and the alert has been raised by the time the screen is open.
        if (source) {
            ASSERT_TRUE(hudShowing(screen));
            EXPECT_EQ(screen->HUD()->labelText(), StringTable::text(QStringLiteral("location.ongoning")));
            source->fail(c.error);
        }
        EXPECT_FALSE(hudShowing(screen));
        EXPECT_FALSE(screen->sendButton()->isEnabled());
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(alerts->shown().empty());
        } else {
            // front() needs an entry, so a missing alert ends the test here.
            ASSERT_EQ(alerts->shown().size(), 1u);
            const AlertRequest &alert = alerts->shown().front();
            EXPECT_TRUE(alert.title.isEmpty());
            EXPECT_EQ(alert.message, c.alert);
            EXPECT_EQ(alert.buttons, QStringList{StringTable::text(QStringLiteral("ok"))});
        }
    }
}

TEST_F(LocationScreenTest, PickerShowsOnePinAndSendsToALiveDelegateOnly)
{
    // A QObject as well as a delegate, because setDelegate takes both: the interface to call and
    // an object whose lifetime can be followed.
    struct Recorder : QObject, LocationViewDelegate
    {
        void sendLocationLatitude(double latitude, double longitude, const QString &address) override
        {
            sent.push_back({latitude, longitude, address});
        }
        std::vector<std::tuple<double, double, QString>> sent;
    };
    for (const bool delegateAlive : {true, false}) {
        SCOPED_TRACE(delegateAlive ? "delegate alive" : "delegate gone");
        std::vector<ManualGeocoder::Request> requests;
        auto *source = new FakePositionSource;
        auto *screen = new LocationViewController(source, std::make_unique<ManualGeocoder>(&requests));
        auto recorder = std::make_unique<Recorder>();
        // Read at the end only in the round where the recorder is still alive.
        Recorder *kept = recorder.get();
        screen->setDelegate(recorder.get(), recorder.get());
        // The delegate is gone before the screen is even shown, so the later send has to notice
        // this and make no call.
        if (!delegateAlive)
            recorder.reset();
        show(screen);
        QPushButton *send = screen->sendButton();
        ASSERT_TRUE(send);
        EXPECT_EQ(send->text(), StringTable::text(QStringLiteral("send")));
        EXPECT_EQ(send->size(), QSize(60, 44));
        EXPECT_TRUE(send->styleSheet().contains(QStringLiteral("rgb(32,134,158)")));
        EXPECT_FALSE(send->isEnabled());
        // Calls the action directly, as the disabled button would not pass a click on. The screen
        // has to stay on top with its hint showing.
        screen->sendLocation(); // before any address: nothing happens
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_TRUE(hudShowing(screen));
        if (delegateAlive) {
            // The hint fades in; the picture is taken once it is fully there.
            ASSERT_TRUE(waitUntil([&] { return ViewLook::alpha(screen->HUD()) >= 1.0; }, 2000));
            shoot(nav.get(), QStringLiteral("location_picker_locating"));
        }

        source->report(kPeople.latitude(), kPeople.longitude());
        ASSERT_EQ(requests.size(), 1u);
        // Of the two names the first becomes the address, as the delegate's record shows at the
        // end.
        requests[0].done({QStringLiteral("人民广场"), QStringLiteral("黄浦区")}, {});
        // The user moves on after the address came. Pin and sent coordinate must stay at the first
        // position.
        source->report(kBund.latitude(), kBund.longitude());
        EXPECT_TRUE(send->isEnabled());
        EXPECT_FALSE(hudShowing(screen));
        EXPECT_EQ(screen->mapView()->pinCount(), 1);
        EXPECT_EQ(screen->mapView()->pin(), kPeople);
        // The coordinates are shown with five decimals, so 121.4737 is written with a trailing
        // zero.
        EXPECT_EQ(screen->mapView()->coordinateText(), QStringLiteral("31.23042, 121.47370"));
        if (delegateAlive)
            shoot(nav.get(), QStringLiteral("location_picker"));

        send->click();
        // Compares addresses without touching the screen, which may be on its way out after the
        // pop.
        EXPECT_NE(nav->topViewController(), screen) << "the screen closes on send either way";
        if (delegateAlive) {
            ASSERT_EQ(kept->sent.size(), 1u);
            EXPECT_EQ(kept->sent[0], std::make_tuple(kPeople.latitude(), kPeople.longitude(), QStringLiteral("人民广场")));
        }
        drainEvents();
    }
}

TEST_F(LocationScreenTest, ViewerHasOnePinNoSendAndNoAddress)
{
    // The registry makes screens by name, so the location screens have to be registered before
    // make() is called.
    ChatScreens::registerLocationScreens();
    auto *viewer = dynamic_cast<LocationViewController *>(ScreenRegistry::make(
        QStringLiteral("LocationViewController"),
        {{QStringLiteral("latitude"), kPeople.latitude()}, {QStringLiteral("longitude"), kPeople.longitude()}}));
    ASSERT_TRUE(viewer);
    show(viewer);
    // Being given coordinates is what makes this a viewer: no send button, no search hint and no
    // position updates.
    EXPECT_FALSE(viewer->model()->isSendLocation());
    EXPECT_FALSE(viewer->sendButton());
    EXPECT_TRUE(viewer->navigationItem().rightItems.empty());
    EXPECT_FALSE(hudShowing(viewer));
    EXPECT_EQ(viewer->mapView()->pinCount(), 1);
    EXPECT_EQ(viewer->mapView()->pin(), kPeople);
    EXPECT_EQ(viewer->mapView()->regionCenter(), kPeople);
    EXPECT_TRUE(viewer->model()->addressString().isEmpty());
    EXPECT_FALSE(viewer->model()->userPosition().isValid()) << "the viewer does not follow the user";
    shoot(nav.get(), QStringLiteral("location_viewer"));

    // Coordinates that are not numbers or not on the earth: no pin, no crash.
    for (const QVariantMap &bad : {QVariantMap{{QStringLiteral("latitude"), QStringLiteral("north")},
                                               {QStringLiteral("longitude"), 121.4}},
                                   QVariantMap{{QStringLiteral("latitude"), 95.0}, {QStringLiteral("longitude"), 10.0}}}) {
        auto *broken = dynamic_cast<LocationViewController *>(
            ScreenRegistry::make(QStringLiteral("LocationViewController"), bad));
        ASSERT_TRUE(broken);
        show(broken);
        // Bad coordinates still give a viewer. Falling back to the picker would offer a send
        // button.
        EXPECT_FALSE(broken->sendButton());
        EXPECT_EQ(broken->mapView()->pinCount(), 0);
    }
}

TEST(LocationMapViewTest, RegionFitsTheSpanOnTheTighterSide)
{
    struct Case
    {
        const char *name;
        QSize size;
        bool widthDecides;
    };
    // On the tall map the width is the scarce side and sets the scale, on the wide strip the
    // height does.
    const std::vector<Case> cases = {{"tall phone", {320, 534}, true}, {"wide strip", {600, 130}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocationMapView map;
        map.resize(c.size);
        map.setRegionCenter(kPeople);
        const QPointF centre = map.pointOf(kPeople);
        // The centre lies in the middle of the span, so half of it reaches from there to an edge.
        const double half = LocationMapView::kSpanDegrees / 2;
        const QPointF east = map.pointOf(QGeoCoordinate(kPeople.latitude(), kPeople.longitude() + half));
        const QPointF north = map.pointOf(QGeoCoordinate(kPeople.latitude() + half, kPeople.longitude()));
        // The map's height is worked out from the centre point, so the test does not assume that
        // the map fills the whole widget.
        const double mapHeight = 2 * centre.y();
        EXPECT_DOUBLE_EQ(centre.x(), c.size.width() / 2.0);
        // The deciding side shows exactly the span, the other at least as much.
        if (c.widthDecides) {
            // On a map 320 wide, the point half a span to the east has to land at x 320.
            EXPECT_NEAR(east.x(), c.size.width(), 1e-6);
            EXPECT_GE(north.y(), 0);
        } else {
            EXPECT_NEAR(north.y(), 0, 1e-6);
            EXPECT_LE(east.x(), c.size.width());
        }
        // Screen y grows downwards, so a point to the north has to lie above the middle.
        EXPECT_LT(north.y(), mapHeight / 2);
    }
}

TEST(DesktopReverseGeocoderTest, NamesTheCoordinatesLaterAndNotAfterItIsGone)
{
    struct Case
    {
        QGeoCoordinate coordinate;
        QString name; // empty: an error
    };
    // Five decimals, rounded: -33.868819 becomes -33.86882, and 151.209296 becomes 151.20930 with
    // its last zero kept. Zero by zero is a real place, while a default coordinate is invalid and
    // gives an error.
    const std::vector<Case> cases = {
        {QGeoCoordinate(31.23042, 121.47370), QStringLiteral("31.23042, 121.47370")},
        {QGeoCoordinate(-33.868819, 151.209296), QStringLiteral("-33.86882, 151.20930")},
        {QGeoCoordinate(0, 0), QStringLiteral("0.00000, 0.00000")},
        {QGeoCoordinate(), {}},
    };
    DesktopReverseGeocoder geocoder;
    for (const Case &c : cases) {
        bool answered = false;
        QStringList names;
        QString error;
        // The lambda writes to locals of this round, so the answer has to be drained before the
        // round ends.
        geocoder.reverseGeocode(c.coordinate, [&](const QStringList &n, const QString &e) {
            answered = true;
            names = n;
            error = e;
        });
        EXPECT_FALSE(answered) << "the answer comes on a later turn";
        drainEvents();
        ASSERT_TRUE(answered);
        if (c.name.isEmpty()) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(names.isEmpty());
        } else {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(names, QStringList{c.name});
        }
    }

    bool answered = false;
    {
        DesktopReverseGeocoder gone;
        gone.reverseGeocode(kPeople, [&](const QStringList &, const QString &) { answered = true; });
    }
    drainEvents();
    EXPECT_FALSE(answered);
}

TEST(PositionSourcesTest, ANamedReadableLogIsReplayedElseTheDefaultSource)
{
    const QString log = Resources::path(QStringLiteral("nmea/shanghai-walk.nmea"));
    // An empty path would make the first case the same as the unset one, so the test stops here if
    // the log is not found.
    ASSERT_FALSE(log.isEmpty());
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QString setting;
        bool replayed;
    };
    const std::vector<Case> cases = {
        {"log", log, true},
        {"unset", {}, false},
        {"missing file", dir.filePath(QStringLiteral("missing.nmea")), false},
        {"a folder", dir.path(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Parent of the source, which is thereby deleted at the end of each round.
        QObject owner;
        QGeoPositionInfoSource *source = PositionSources::create(c.setting, &owner);
        // Null for a source of another type and also for no source at all, so the cases without a
        // replay pass on machines with no position service.
        auto *nmea = qobject_cast<QNmeaPositionInfoSource *>(source);
        EXPECT_EQ(nmea != nullptr, c.replayed);
        if (!nmea)
            continue;
        // In simulation mode the log is played back at the pace of its time stamps, so the first
        // position needs an event loop and some waiting.
        EXPECT_EQ(nmea->updateMode(), QNmeaPositionInfoSource::SimulationMode);
        // The spy is attached before the updates start, so the first position cannot slip past it.
        QSignalSpy updates(nmea, &QGeoPositionInfoSource::positionUpdated);
        nmea->startUpdates();
        ASSERT_TRUE(waitUntil([&] { return !updates.isEmpty(); }, 3000));
        const auto first = updates.first().first().value<QGeoPositionInfo>().coordinate();
        EXPECT_NEAR(first.latitude(), 31.23042, 1e-6);
        EXPECT_NEAR(first.longitude(), 121.47370, 1e-6);
    }

    qputenv("EXH_NMEA_LOG", log.toUtf8());
    EXPECT_EQ(PositionSources::nmeaLogSetting(), log);
    QObject owner;
    EXPECT_TRUE(qobject_cast<QNmeaPositionInfoSource *>(PositionSources::createFromSetting(&owner)));
    // The variable belongs to the whole process, so it is removed again for the tests that follow.
    qunsetenv("EXH_NMEA_LOG");
}

// The chat's round trip: the more panel opens the picker, send adds a location message with
// the picked values, and tapping its bubble opens the viewer there.
class ChatLocationTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        // The defaults are switched to a new file before the base fixture sets itself up, so that
        // nothing reads values from an earlier test.
        UserDefaults::useFile(freshDefaultsFile());
        ChatFixture::SetUp();
        UserDefaults::standard().setValue(SessionKeys::kLoginUserId, 1024);
        PhoneScreen::setSize(320, 568);
        // The maker runs when a screen asks for its services, so source stays null until the
        // picker is opened.
        LocationViewController::servicesMaker() = [this] {
            source = new FakePositionSource;
            return LocationViewController::Services{source, std::make_unique<ManualGeocoder>(&requests)};
        };
    }
    void TearDown() override
    {
        // The screens go first, while the base fixture they were opened in still stands.
        nav.reset();
        // The maker captured this fixture, so it must not stay behind in the global slot after the
        // test.
        LocationViewController::servicesMaker() = nullptr;
        ChatFixture::TearDown();
    }

    // The chat with the service account "1", pushed on a phone-sized navigation.
    ChatViewController *openChat()
    {
        auto *root = new ViewController;
        nav = std::make_unique<NavigationController>(root);
        nav->resize(320, 568);
        nav->show();
        // Goes through the screen registry by name. The cast gives null if another screen comes
        // back, and the tests assert on that.
        auto *chat = dynamic_cast<ChatViewController *>(
            ScreenRegistry::push(root, QStringLiteral("ChatViewController"), {{QStringLiteral("chatter"), QStringLiteral("1")}}, false));
        drainEvents();
        return chat;
    }

    // The open picker once the position is in at the people's square and named `address`;
    // none when the picker is not on top or asked no address.
    LocationViewController *pickerFoundAt(const QString &address)
    {
        auto *picker = dynamic_cast<LocationViewController *>(nav->topViewController());
        if (!picker || !source)
            return nullptr;
        source->report(kPeople.latitude(), kPeople.longitude());
        // Exactly one lookup is expected. The list is not cleared afterwards, so this works for
        // one pick per test.
        if (requests.size() != 1u)
            return nullptr;
        requests[0].done({address}, {});
        return picker;
    }

    FakePositionSource *source = nullptr;
    std::vector<ManualGeocoder::Request> requests;
    std::unique_ptr<NavigationController> nav;
};

TEST_F(ChatLocationTest, PickedLocationIsSentAndItsBubbleOpensTheViewer)
{
    // The chat partner is created before the chat with it is opened.
    world.user(QStringLiteral("1"));
    ChatViewController *chat = openChat();
    ASSERT_TRUE(chat);

    // Calls the panel's action directly. The test further down takes the same way with real
    // clicks.
    chat->moreViewLocationAction(chat->moreView());
    drainEvents();
    LocationViewController *picker = pickerFoundAt(QStringLiteral("31.23042, 121.47370"));
    ASSERT_TRUE(picker);
    picker->sendButton()->click();
    drainEvents();
    // Sending closes the picker, which brings the chat back on top.
    EXPECT_EQ(nav->topViewController(), chat);

    ASSERT_FALSE(chat->messages().isEmpty());
    const ImMessageBody body = chat->messages().last().bodies.first();
    EXPECT_EQ(body.type, ImBodyType::Location);
    EXPECT_DOUBLE_EQ(body.latitude, kPeople.latitude());
    EXPECT_DOUBLE_EQ(body.longitude, kPeople.longitude());
    EXPECT_EQ(body.address, QStringLiteral("31.23042, 121.47370"));

    const ChatRow row = chat->dataSource().last();
    ASSERT_TRUE(row.model);
    // Sends the event a tap on the bubble would send, with the row's own message as its data. The
    // viewer gets its coordinates from there.
    chat->routerEventWithName(RouterEvents::locationBubbleTap(),
                              {{RouterEvents::messageKey(), QVariant::fromValue(*row.model)}});
    drainEvents();
    auto *viewer = dynamic_cast<LocationViewController *>(nav->topViewController());
    ASSERT_TRUE(viewer);
    // No send button: the same class was opened as a viewer this time, not as the picker.
    EXPECT_FALSE(viewer->sendButton());
    EXPECT_EQ(viewer->mapView()->pinCount(), 1);
    EXPECT_EQ(viewer->mapView()->pin(), kPeople);
}

namespace {
// Whether the newest row is wholly in sight: inside the list's visible part, and the list ends
// where the toolbar begins.
::testing::AssertionResult newestRowInSight(ChatViewController *chat)
{
    TableView *table = chat->tableView();
    const int rows = table->numberOfRows(0);
    if (rows == 0)
        return ::testing::AssertionFailure() << "no rows";
    // The row's rectangle is in content coordinates, so it is compared with the scrolled range
    // that starts at the content offset, not with the widget's own rectangle.
    const QRect newest = table->rectForRow({0, rows - 1});
    const int top = table->contentOffset();
    const int bottom = top + table->viewport()->height();
    // QRect::bottom() is the last row of pixels inside, so a list that ends right above the
    // toolbar has a bottom one less than the toolbar's y. An equal value is already an overlap.
    if (table->geometry().bottom() >= chat->chatToolBar()->y())
        return ::testing::AssertionFailure() << "the list runs under the toolbar";
    // The reason carries the numbers, so a failed check tells how far the row is out of sight.
    if (newest.top() < top || newest.bottom() > bottom)
        return ::testing::AssertionFailure() << "newest row " << newest.top() << ".." << newest.bottom()
                                             << " outside " << top << ".." << bottom;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F(ChatLocationTest, TheNewestRowIsInSightOnOpeningAndAfterEverySend)
{
    LocalImClient &service = world.user(QStringLiteral("1"));
    // Thirty messages are more than a screen 568 high can show, so the newest row is in sight only
    // if the chat scrolls down on opening. They are sent before the chat exists, so it has to load
    // them as history.
    for (int i = 0; i < 30; ++i)
        sendFrom(service, ImMessageBody::textBody(QStringLiteral("第%1条消息").arg(i)));
    ChatViewController *chat = openChat();
    ASSERT_TRUE(chat);
    EXPECT_TRUE(newestRowInSight(chat)) << "on opening";

    // A typed text, sent with the send key.
    XHMessageTextView *field = chat->chatToolBar()->inputTextView();
    // The click goes to the viewport, the part of the text field that takes mouse events, and
    // gives the field the focus for typing.
    QTest::mouseClick(field->viewport(), Qt::LeftButton);
    typeText(field, QStringLiteral("我到南门了"));
    QTest::keyClick(field, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(chat->messages().last().bodies.first().text, QStringLiteral("我到南门了"));
    EXPECT_TRUE(newestRowInSight(chat)) << "after a text";

    // A location, through the more panel and the picker.
    QTest::mouseClick(chat->chatToolBar()->moreButton(), Qt::LeftButton);
    drainEvents();
    // The toolbar hands the panel out as a general type, and the cast is needed to reach its
    // location button.
    auto *more = dynamic_cast<IMChatBarMoreView *>(chat->chatToolBar()->moreView());
    ASSERT_TRUE(more);
    QTest::mouseClick(more->locationButton(), Qt::LeftButton);
    drainEvents();
    LocationViewController *picker = pickerFoundAt(QStringLiteral("上海市黄浦区人民大道"));
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->sendButton(), Qt::LeftButton);
    drainEvents();
    // The chat has to be on top again before its last message and rows are looked at.
    ASSERT_EQ(nav->topViewController(), chat);
    EXPECT_EQ(chat->messages().last().bodies.first().type, ImBodyType::Location);
    EXPECT_TRUE(newestRowInSight(chat)) << "after a location";
}

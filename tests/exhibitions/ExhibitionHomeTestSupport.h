/*
 * Gives each home-tab test surroundings of its own: a running sample back end, recorded alerts and
 * opened links, emptied stores, and timers driven by hand. SetUp installs all of this before a
 * page exists, since the page starts requests and timers as it opens. A test then registers the
 * replies it wants, calls openHome(), and goes on by waiting for real network traffic with
 * waitUntil() and moving timers with advance(). TearDown removes the window first, so that no page
 * is left when the back end and the timers go away.
 */
#pragma once

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "core/net/KIVAccountUtilBsn.h"
#include "platform/ExternalUrl.h"
#include "platform/widgets/ScreenRegistry.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/TimerSource.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// The home tab in a phone window against a sample back end of its own, on a manual clock.
class ExhibitionHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        // Set only after the back end has started, because its address is not known earlier, and
        // before any page is built.
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        clock = std::make_shared<ManualTimerSource>();
        Timers::install(clock);
        ExternalUrl::opener() = [this](const QUrl &url) {
            openedUrls << url;
            return true;
        };
    }

    void TearDown() override
    {
        // Does nothing when a test has already dropped the window itself.
        window.reset();
        // Picture connections left open would hold the back end's stop until they time out.
        ImageLoader::shared().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        backend.stop();
        Timers::install(nullptr);
        ExternalUrl::reset();
        ScreenRegistry::remove(QStringLiteral("KIVFilterAndSearchExhibitionViewController"));
        qunsetenv("EXH_BASE_URL");
    }

    // Shows the home as the root of a navigation stack and waits for its first data.
    void openHome(bool waitForBillboards = true)
    {
        window = std::make_unique<PhoneWindow>();
        // Handed on to the navigation controller and then to the window; the fixture keeps plain
        // pointers and doesn't delete them.
        home = new KIVExhibitionFirstViewController;
        nav = new NavigationController(home);
        window->setRootViewController(nav);
        window->show();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return searchRequests().size() >= 3 && listsIdle(); }));
        if (waitForBillboards) {
            ASSERT_TRUE(waitUntil([&] {
                return backend.requestCount(QStringLiteral("/app/listBillboard")) == 1 && !home->billboardDataArray().isEmpty();
            }));
        }
    }

    bool listsIdle() const
    {
        // A list that doesn't exist yet counts as busy, so waiting can begin before the page has
        // built all three.
        for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
            if (!list || list->tableView()->isRefreshing() || list->tableView()->isLoadingMore())
                return false;
        return true;
    }

    QList<SampleBackend::Seen> searchRequests() const
    {
        QList<SampleBackend::Seen> out;
        for (const auto &seen : backend.requests())
            if (seen.path == QLatin1String("/app/searchExhibition"))
                out << seen;
        return out;
    }

    // The query travels as JSON text inside one form field; text that isn't a JSON object gives an
    // empty object.
    static QJsonObject queryOf(const SampleBackend::Seen &seen)
    {
        return QJsonDocument::fromJson(seen.fields.value(QStringLiteral("p.q.k")).toUtf8()).object();
    }

    // Null when the top screen is of another type, for example the home page itself.
    PlaceholderViewController *topPlaceholder() const
    {
        return dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    }

    // Runs the manual clock in small steps, letting Qt deliver what the timers started.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 16) {
            // The last step is cut to what remains: 250 ms is fifteen steps of 16 and one of 10.
            clock->advance(std::min<qint64>(16, ms - done));
            QCoreApplication::processEvents();
        }
    }

    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<ManualTimerSource> clock;
    std::unique_ptr<PhoneWindow> window;
    // Valid until window.reset(), as is nav.
    KIVExhibitionFirstViewController *home = nullptr;
    NavigationController *nav = nullptr;
    QList<QUrl> openedUrls;
};

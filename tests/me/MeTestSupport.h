/*
 * Runs screens in a real window while the services around them are replaced by ones a test can
 * read or drive. Alerts and sounds are recorded, timers move only when the test advances the
 * clock, and requests go to a back end started for that test. A test derived from MeTest calls
 * show() with a root screen, acts on it, and then looks at the navigation stack, the hints, the
 * recorders or the back end. The replaced services are shared by the whole process, so SetUp
 * installs them anew for each test. The helpers that read the window or the stack need show() to
 * have run.
 */
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/SoundService.h"
#include "platform/widgets/TimerSource.h"
#include "samplebackend/SampleBackend.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ScreenRegistry.h"
#include "shell/me/ScanCamera.h"
#include "support/TestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A camera the test drives: it hands over the pictures it is given while running.
class FakeScanCamera : public ScanCamera
{
public:
    bool isAvailable() const override { return true; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    // A frame is dropped while the camera is stopped or nobody has set onFrame, so a test can also
    // deliver one after stop() and expect no effect.
    void deliver(const QImage &frame)
    {
        if (m_running && onFrame)
            onFrame(frame);
    }

private:
    bool m_running = false;
};

// A phone window with a navigation stack against a sample back end of its own, user 1024
// logged in, on a manual clock, with every opened screen a placeholder.
class MeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        ASSERT_GT(backend.start(), 0);
        // Set only after start() has succeeded, so that the address belongs to a running back end.
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        // The tables live in this fixture's temporary directory, which is deleted with it, so rows
        // do not carry over to the next test.
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        sounds = std::make_shared<RecordingSoundService>();
        Sounds::install(sounds);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        clock = std::make_shared<ManualTimerSource>();
        Timers::install(clock);
        ImagePicker::reset();
        // Ownership of the camera goes to the caller. lastCamera is only a borrowed pointer and
        // dangles once the owner destroys the camera. The lambda captures this fixture, which is
        // why TearDown has to put the system factory back.
        ScanCameras::factory() = [this] {
            auto camera = std::make_unique<FakeScanCamera>();
            lastCamera = camera.get();
            return camera;
        };
        // Comes last because it needs the running back end for a session and writes the cookie
        // into the store installed above.
        logIn(1024);
    }

    void TearDown() override
    {
        // The window goes first, while the timers and the back end its screens may use are still
        // there.
        window.reset();
        Timers::install(nullptr);
        ImagePicker::reset();
        ScanCameras::factory() = ScanCameras::makeSystemCamera;
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
        qunsetenv("EXH_BASE_URL");
    }

    void logIn(qint64 userId)
    {
        // Being logged in takes both parts: the cookie opens the session at the back end, the flag
        // tells the screens.
        SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(userId));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }

    // Shows a screen as the root of the navigation stack.
    void show(ViewController *root)
    {
        // A second call destroys the earlier window here, so tests that show screens in a loop
        // must fetch their pointers again.
        window = std::make_unique<PhoneWindow>();
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
        QCoreApplication::processEvents();
    }

    ViewController *top() const { return nav->topViewController(); }
    // Null when the top screen is a real one rather than a placeholder.
    PlaceholderViewController *topPlaceholder() const { return dynamic_cast<PlaceholderViewController *>(top()); }

    // The texts of the hints showing anywhere in the window.
    QStringList hints() const
    {
        QStringList out;
        for (ProgressHud *hud : window->findChildren<ProgressHud *>())
            if (hud->isShowing())
                out << hud->labelText();
        return out;
    }

    // Hints that take touches away from the screens below.
    int blockingHints() const
    {
        int n = 0;
        for (ProgressHud *hud : window->findChildren<ProgressHud *>())
            if (hud->isShowing() && hud->userInteractionEnabled())
                ++n;
        return n;
    }

    // Searches all levels below root for the exact text and returns the first match, or null.
    static QPushButton *button(QWidget *root, const QString &text)
    {
        for (QPushButton *b : root->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    QTemporaryDir dir;
    SampleBackend backend;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::shared_ptr<RecordingSoundService> sounds;
    std::shared_ptr<ManualTimerSource> clock;
    std::unique_ptr<PhoneWindow> window;
    NavigationController *nav = nullptr;
    FakeScanCamera *lastCamera = nullptr;
};

/*
 * Runs each test with a started back end, fresh stores and a shown phone window, and takes them
 * down afterwards. The back end has to start first, because its address goes into EXH_BASE_URL,
 * and the login comes before the window is built. Tests push screens on nav through open, then
 * read requests from backend and messages from alerts.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"
#include "samplebackend/SampleBackend.h"
#include "services/ServicesScreens.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// The services screens in a phone window against a sample back end of their own, user
// 1024 logged in; screens of other areas are placeholders.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        // A fatal failure here ends SetUp early. GoogleTest then skips the test body but still
        // calls TearDown, so TearDown must cope with a null window.
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::useFile(freshDefaultsFile());
        TableStore::useDirectory(dbDir.path());
        ServicesScreens::registerScreens();
        logIn(1024);

        window = std::make_unique<PhoneWindow>();
        nav = new NavigationController(new PlaceholderViewController(QStringLiteral("root"), {}));
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        // The window and its screens go while the back end still runs; cached connections are
        // dropped and pending events handled before the server stops.
        window.reset();
        ImageLoader::shared().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        backend.stop();
        TableStore::shared().close();
        qunsetenv("EXH_BASE_URL");
    }

    void logIn(qint64 userId)
    {
        // A later call replaces the cookie, so a test can change user midway; screens already open
        // are not told.
        SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(userId));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }

    // Returns null when the pushed screen is not a T, so callers check the result before using it.
    template <class T>
    T *open(const QString &name, const QVariantMap &properties = {})
    {
        auto *screen = dynamic_cast<T *>(ScreenRegistry::push(nav->topViewController(), name, properties, false));
        QCoreApplication::processEvents();
        return screen;
    }

    // Saves the widget as shown to the temporary folder and returns the picture.
    static QImage grab(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        const QImage shown = widget->grab().toImage();
        shown.save(QDir::temp().filePath(name));
        return shown;
    }

    SampleBackend backend;
    QTemporaryDir dbDir;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<PhoneWindow> window;
    NavigationController *nav = nullptr;
};

/*
 * Builds a small working app around each test and takes it down again: a listening back end whose
 * address goes into the environment, in-memory and temporary storage, and a navigation stack in a
 * shown window. A test pushes a screen with open(), lets events run, then looks at the top of the
 * stack or at what the back end recorded. The order matters: the back end must be listening before
 * its address can be published, and the stores are replaced before a screen is made.
 */
#pragma once

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "exhibitions/ExhibitionScreens.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/ScreenRegistry.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

// The exhibition screens in a phone window against a sample back end of their own, with
// fresh user defaults and local tables. The hub a row opens is a placeholder here.
class QuickFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        // A fatal assertion leaves SetUp() at once; the test body is then skipped, but TearDown()
        // still runs and finds window empty.
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::useFile(freshDefaultsFile());
        TableStore::useDirectory(dbDir.path());
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        ExhibitionScreens::registerScreens();
        ScreenRegistry::add(QStringLiteral("KIVSceneViewController"), [](const QVariantMap &p) {
            return new PlaceholderViewController(QStringLiteral("KIVSceneViewController"), p);
        });

        window = std::make_unique<PhoneWindow>();
        root = new PlaceholderViewController(QStringLiteral("root"), {});
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        // The image loader is shared by the whole process, so its kept-alive connections to this
        // test's server would otherwise last into the next test.
        ImageLoader::shared().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        backend.stop();
        TableStore::shared().close();
        qunsetenv("EXH_BASE_URL");
    }

    // Pushes a registered screen and lets it load.
    template <class T>
    T *open(const QString &name, const QVariantMap &properties = {})
    {
        // A screen of another class than T gives null. Replies may still be on their way when this
        // returns.
        auto *screen = dynamic_cast<T *>(ScreenRegistry::push(nav->topViewController(), name, properties, false));
        QCoreApplication::processEvents();
        return screen;
    }

    template <class T>
    bool waitForTop(T **out = nullptr)
    {
        const bool ok = waitUntil([&] { return dynamic_cast<T *>(nav->topViewController()) != nullptr; });
        if (out)
            *out = dynamic_cast<T *>(nav->topViewController());
        return ok;
    }

    static QStringList labelTexts(QWidget *widget)
    {
        QStringList texts;
        if (widget)
            for (QLabel *label : widget->findChildren<QLabel *>())
                texts << label->text();
        return texts;
    }

    QList<SampleBackend::Seen> requests(const QString &path) const { return backend.requests(path); }

    static QJsonObject queryOf(const SampleBackend::Seen &seen)
    {
        // Text that is not a JSON object, such as a plain keyword, gives an empty object.
        return QJsonDocument::fromJson(seen.fields.value(QStringLiteral("p.q.k")).toUtf8()).object();
    }

    SampleBackend backend;
    QTemporaryDir dbDir;
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<PhoneWindow> window;
    PlaceholderViewController *root = nullptr;
    NavigationController *nav = nullptr;
};

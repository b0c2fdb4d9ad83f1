// The app against the sample back end's fault mode: for several seeds every tab is walked
// (home lists with load more, the "me" tab logged in) while the back end answers like a
// broken server. Nothing crashes, no touch-blocking hint is left up, no stored row is lost,
// and the app works again once the back end does.
#include "app/FeatureScreens.h"
#include "core/model/RecordMeta.h"
#include "core/model/TableRecords.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "core/util/CredentialCipher.h"
#include "exhibitions/KIVExhTableViewController.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/AccountLogin.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"
#include "ui/XXTabBarView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// Every stored row's table and primary key, read from the file as another program would.
QSet<QString> storedKeys(const QString &databasePath)
{
    QSet<QString> keys;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return keys;
    }
    for (const RecordMeta *meta : tableRecordMetas()) {
        const QString table = QString(meta->table.tableName);
        const QString sql = QStringLiteral("SELECT \"%1\" FROM \"%2\"")
                                .arg(QString(meta->primaryKeyField()->name), table);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                keys.insert(table + QLatin1Char(':')
                            + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return keys;
}

// Hints showing anywhere in the window that keep touches from the screen below.
QStringList blockingHints(QWidget *window)
{
    QStringList out;
    for (ProgressHud *hud : window->findChildren<ProgressHud *>())
        if (hud->isShowing() && hud->userInteractionEnabled())
            out << hud->labelText();
    return out;
}

class FaultModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alerts = std::make_shared<RecordingAlertPresenter>();
        Alerts::install(alerts);
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        KIVAccountUtilBsn::removeStoredCredentials();
        // The IM account the back end would have made for the demo user.
        ASSERT_FALSE(service.registerUser(QStringLiteral("1024"), CredentialCipher::encrypt(kName + kPassword)));
        ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("client"))));
        FeatureScreens::registerAll();
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
        HttpUtil::sharedManager().setTimeoutMs(kTimeoutMs);
    }

    void TearDown() override
    {
        backend.setFaults(std::nullopt);
        HttpUtil::sharedManager().setTimeoutMs(30000);
        waitForReplies(4 * kTimeoutMs); // held requests time out
        delegate.reset();
        // Timers stopped in the last moments are deleted on the next event-loop pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImClient::setShared(nullptr);
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        KIVAccountUtilBsn::removeStoredCredentials();
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
        qunsetenv("EXH_BASE_URL");
    }

    bool logIn()
    {
        std::optional<bool> done;
        AccountLogin::Options options;
        options.previousVC = main();
        options.finished = [&](const std::optional<LoginUserInfo> &user) { done = user.has_value(); };
        AccountLogin::loginWithUsername(CredentialCipher::encrypt(kName), CredentialCipher::encrypt(kName + kPassword),
                                        options);
        return waitUntil([&] { return done.has_value(); }, 10000) && *done;
    }

    MainViewController *main() const { return delegate->mainController(); }
    KIVExhibitionFirstViewController *home() const
    {
        return dynamic_cast<KIVExhibitionFirstViewController *>(main()->findingVC());
    }
    void selectTab(int index)
    {
        main()->tabBarView()->tabBarButtons().at(index)->click();
        waitForReplies(kStepMs);
    }

    // Every tab, with the home lists refreshed and paged further. Each step goes on once the
    // replies of the one before are in, or after kStepMs while a broken server holds some
    // (they time out later): the walk's rhythm, not a check.
    void walkTabs()
    {
        const int tabs = int(main()->tabBarView()->tabBarButtons().size());
        for (int tab = 0; tab < tabs; ++tab) {
            selectTab(tab);
            if (tab == 0 && home()) {
                home()->netRequestGetBillboard();
                for (KIVExhTableViewController *list : {home()->vc1(), home()->vc2(), home()->vc3()}) {
                    list->loadNewData();
                    waitForReplies(kStepMs);
                    list->loadMoreData();
                    list->loadMoreData();
                }
            }
            waitForReplies(kStepMs);
        }
        selectTab(0);
    }

    static constexpr int kTimeoutMs = 1200;
    static constexpr int kStepMs = 300;
    const QString kName = QStringLiteral("13800000000");
    const QString kPassword = QStringLiteral("123456");
    QTemporaryDir dir;
    SampleBackend backend;
    LocalImService service{dir.filePath(QStringLiteral("im"))};
    std::shared_ptr<RecordingAlertPresenter> alerts;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(FaultModeTest, EveryTabSurvivesABrokenServerAndWorksAgainAfterwards)
{
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(logIn()) << alerts->messages().join('|').toStdString();
    walkTabs();
    // The first page of the running exhibitions, as the normal back end sends it.
    home()->vc1()->loadNewData();
    ASSERT_TRUE(waitForReplies());
    const qsizetype homeRows = home()->vc1()->dataArray().size();
    ASSERT_GT(homeRows, 0);
    // Rows the app keeps, stored before the faults begin.
    QList<ContactsDetail> contacts;
    for (int id = 1; id <= 3; ++id) {
        ContactsDetail c;
        c.lId = 900000 + id;
        c.user_id = 2000 + id;
        c.memo = QStringLiteral("kept");
        contacts << c;
    }
    ASSERT_TRUE(TableStore::shared().merge(contacts));
    const QSet<QString> before = storedKeys(TableStore::shared().databasePath());
    ASSERT_FALSE(before.isEmpty());

    for (quint64 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        backend.setFaults(seed, kTimeoutMs + 300);
        walkTabs();
        backend.setFaults(std::nullopt);
        // Requests held by the back end time out; their hints go.
        EXPECT_TRUE(waitUntil([&] { return blockingHints(delegate->window()).isEmpty(); }, 4 * kTimeoutMs))
            << blockingHints(delegate->window()).join('|').toStdString();
        const QSet<QString> after = storedKeys(TableStore::shared().databasePath());
        const QSet<QString> lost = before - after;
        EXPECT_TRUE(lost.isEmpty()) << QStringList(lost.values()).join(' ').toStdString();
    }

    // The normal back end again: logged in (again, if a storm of expired logins ended the
    // session) and the home list back to its rows.
    if (KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() != 1) {
        // A failed silent re-login may have left the IM session logged in: the login
        // logs it off itself.
        ASSERT_TRUE(logIn());
    }
    home()->vc1()->loadNewData();
    EXPECT_TRUE(waitUntil([&] { return home()->vc1()->dataArray().size() == homeRows; }))
        << home()->vc1()->dataArray().size() << " rows";
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 1);
}

} // namespace

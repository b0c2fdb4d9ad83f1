// The app starts headless: window, root tabs and their logged-out faces.
#include "app/FeatureScreens.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "exhibitions/KIVExhTableViewController.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/TimerSource.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Matches the button's exact text. isVisibleTo(root) asks whether the button would show if root
// were shown, so a tab that is not in front can be counted too, while a button hidden inside the
// tab is left out.
int loginButtonsShown(QWidget *root)
{
    int count = 0;
    for (QPushButton *b : root->findChildren<QPushButton *>())
        count += b->text() == QStringLiteral("登录") && b->isVisibleTo(root) ? 1 : 0;
    return count;
}
// The app's surroundings for one start: the back end's address, fresh local tables and an
// embedded IM service; undone when it goes.
struct StartedWorld
{
    // The service's path is made from dir, so dir must stay declared before service: members are
    // built in declaration order. The tests start the back end first, because its base URL is read
    // here.
    explicit StartedWorld(const SampleBackend &backend)
        : service(dir.filePath(QStringLiteral("im")))
    {
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        // The client works on this object's service, so it must not outlive the object; the
        // destructor takes it out again.
        ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("client"))));
        FeatureScreens::registerAll();
    }
    ~StartedWorld()
    {
        // A destructor's body runs before the members are destroyed, so the shared client goes
        // while service and its folder still exist.
        ImClient::setShared(nullptr);
        qunsetenv("EXH_BASE_URL");
    }

    // Destroyed last, after the service that was given a path inside it.
    QTemporaryDir dir;
    LocalImService service;
};
} // namespace

TEST(AppSmokeTest, StartsWithFourTabsAndSwitchesFacesOnLoginState)
{
    // The test keeps its own share of the presenter, so it can still read the recorded alerts at
    // the end.
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    StartedWorld world(backend);
    {
        // The block ends the delegate's life while the world around it, with its IM client,
        // service and folder, is still there.
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        PhoneWindow *window = delegate.window();
        ASSERT_TRUE(window->isVisible());
        MainViewController *main = delegate.mainController();
        ASSERT_NE(main, nullptr);
        QStringList titles;
        for (ViewController *tab : main->viewControllers())
            titles << tab->title();
        EXPECT_EQ(titles, (QStringList{"找", "消息", "通讯录", "我"}));
        EXPECT_EQ(main->tabBarView()->tabBarButtons().size(), 4);
        EXPECT_NE(main->findingVC()->objectName(), QStringLiteral("placeholder:找")); // the real home tab

        // The hidden tabs choose their faces only after the first paint, one per turn.
        EXPECT_TRUE(main->hasPendingFaces());
        // A tab without a face has no login button either. No wait may come before this check,
        // since turning the event loop could already bring the faces.
        EXPECT_EQ(loginButtonsShown(main->profileVC()), 0);
        ASSERT_TRUE(waitUntil([&] { return !main->hasPendingFaces(); }));
        for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
            EXPECT_EQ(loginButtonsShown(tab), 1) << tab->title().toStdString();

        // The flag is set before the notice goes out, so whoever reads it while handling the
        // notice finds the new state. Nothing waits after post(), so the tabs must have changed
        // faces by the time it returns.
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), true);
        for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
            EXPECT_EQ(loginButtonsShown(tab), 0) << tab->title().toStdString();

        // Back to logged out: exactly one button for each tab, so a second face left over from the
        // first round would fail the count.
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
        for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
            EXPECT_EQ(loginButtonsShown(tab), 1) << tab->title().toStdString();
        // The home tab's requests reached the sample back end and were answered.
        ASSERT_TRUE(waitForReplies());
        // Looked at only once the replies are in, because an alert raised by a late reply would
        // otherwise be missed.
        EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join(QLatin1Char('|')).toStdString();
    }
}

// The hidden tabs' faces wait for the home's three lists (their work would hold the replies
// up), and still come when a list's first page fails. The fallback timer never runs here: the
// faces come because the home said its lists were done.
TEST(AppSmokeTest, HiddenTabsGetTheirFacesAfterTheHomesListsEvenWhenOneFails)
{
    // In the second case the request for status 3 is answered with an error, so 3 - 1 = 2 lists
    // end up with rows.
    const struct
    {
        const char *name;
        int failingStatus; // 0: none
        int listsWithRows;
    } cases[] = {{"every list has rows", 0, 3}, {"the coming list fails", 3, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be installed before the delegate is made, so that the app's start already meets
        // it. Each case gets a new one.
        auto timers = std::make_shared<ManualTimerSource>();
        Timers::install(timers);
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
        SampleBackend backend;
        ASSERT_GT(backend.start(), 0);
        // With 0 the sample back end keeps its own answer for this action; only the failing case
        // replaces it, before the app starts and sends requests.
        if (c.failingStatus) {
            backend.registerAction(QStringLiteral("/app/searchExhibition"), false,
                                   [c](SampleBackend &, const BackendRequest &request) {
                                       // The status sits in a JSON object that is itself the text
                                       // of a form field. Text that does not parse, or has no
                                       // status, gives 0, which never equals the failing status
                                       // because this handler exists only when that is not 0.
                                       const int status = QJsonDocument::fromJson(request.field(QStringLiteral("p.q.k")).toUtf8())
                                                              .object()
                                                              .value(QStringLiteral("status"))
                                                              .toInt();
                                       // One row whose id is the status asked for, so lists asking
                                       // for different statuses get different rows.
                                       BackendReply reply = BackendReply::ok(QJsonObject{
                                           {QStringLiteral("total"), 1},
                                           {QStringLiteral("list"),
                                            QJsonArray{QJsonObject{{QStringLiteral("id"), status}, {QStringLiteral("status"), status}}}}});
                                       // The body keeps its row; the HTTP status alone makes this
                                       // reply a failure.
                                       if (status == c.failingStatus)
                                           reply.httpStatus = 500;
                                       return reply;
                                   });
        }
        StartedWorld world(backend);
        {
            AppDelegate delegate;
            ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
            MainViewController *main = delegate.mainController();
            auto *home = dynamic_cast<KIVExhibitionFirstViewController *>(main->findingVC());
            ASSERT_NE(home, nullptr);
            // A list that does not exist yet counts as unanswered. For the failing case to reach
            // 3, a list whose first page failed must count as answered as well.
            const auto answered = [home] {
                int n = 0;
                for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
                    n += list && list->hasFirstAnswer();
                return n;
            };
            // Set at any poll that finds the faces done too early, and never cleared. While faces
            // are pending nothing is recorded; at the poll that finds them done, 2 answers set it
            // and 3 leave it false. It is worked out before the return value, so the poll that
            // ends the wait is judged too.
            bool facesBeforeLists = false;
            ASSERT_TRUE(waitUntil([&] {
                facesBeforeLists = facesBeforeLists || (!main->hasPendingFaces() && answered() < 3);
                return !main->hasPendingFaces();
            }));
            EXPECT_FALSE(facesBeforeLists);
            EXPECT_TRUE(home->firstContentShown());
            // Each comparison adds 0 or 1, so a list with many rows still counts once.
            int withRows = 0;
            for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
                withRows += !list->dataArray().isEmpty();
            EXPECT_EQ(withRows, c.listsWithRows);
            for (ViewController *tab : {main->chatListVC(), main->contactsVC(), main->profileVC()})
                EXPECT_EQ(loginButtonsShown(tab), 1) << tab->title().toStdString();
        }
        // The delegate is gone by now, so no screen of this case is left when its timer source is
        // taken out.
        Timers::install(nullptr);
    }
}

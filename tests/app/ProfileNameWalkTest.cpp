// A user whose name and company on the back end are markup logs in through the "我" tab:
// the tab's header shows both exactly as written and loads no picture the markup names.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/FeatureScreens.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "support/OpenedFiles.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"
#include "support/TypedLogin.h"
#include "support/VisibleButton.h"
#include "ui/XXTabBarView.h"

namespace {

// Runs the app against a sample back end whose account carries markup in its name and company,
// logs in by clicks and typing, and examines the profile tab. The markup points at real picture
// files filled with this colour, so reading it as rich text would leave traces: a label in a
// markup-reading format, an opened file or pixels of this colour. Stores, back end, chat client
// and file watcher must all be in place before the app delegate starts, and the delegate is gone
// before the shared client is dropped.
const QColor kPictureColour(255, 0, 255);

// Automatic format counts only when Qt would take the current text for markup, so an ordinary
// caption in that format is not reported.
bool readsMarkup(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

int pictureColouredPixels(const QImage &image)
{
    // Compares colours exactly, which works because PNG keeps the fill colour unchanged; blended
    // edge pixels are not counted.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == kPictureColour ? 1 : 0;
    return n;
}

} // namespace

TEST(ProfileNameWalkTest, MarkupInTheNameAndCompanyShowsAsWrittenAndLoadsNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A directory of their own, so that watching it reports these pictures and not the app's
    // database or chat files.
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    for (const char *name : {"name.png", "company.png"})
        ASSERT_TRUE(picture.save(pictures.filePath(QLatin1String(name))));
    // The path leads to a file that exists, so a label that read this as markup would have a
    // picture to load.
    const QString realname = QStringLiteral("<b>x</b><font color=red>RED</font><img src=\"%1\">")
                                 .arg(pictures.filePath(QStringLiteral("name.png")));
    // The .invalid domain is reserved and does not resolve, so the link leads nowhere.
    const QString company = QStringLiteral("<i>上海</i><a href=\"https://x.invalid/\">会展</a><img src=\"%1\">")
                                .arg(pictures.filePath(QStringLiteral("company.png")));

    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    // Stored secrets, defaults and the login flag are reset before launch, because the walk
    // depends on the tab offering its login button.
    SecureStore::install(std::make_unique<MemorySecureStore>());
    UserDefaults::standard().clear();
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    backend.withLock([&] {
        // Must be the account that typeLoginAndTap() logs in with, or the header would show
        // another name.
        SampleBackend::Account *account = backend.findAccountByLoginname(QStringLiteral("13800000000"));
        ASSERT_NE(account, nullptr);
        account->record.insert(QStringLiteral("realname"), realname);
        account->record.insert(QStringLiteral("org"), company);
    });
    // Set once the back end has started, so its address is known, and before the app is launched.
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    LocalImService service(dir.filePath(QStringLiteral("im")));
    service.setBackEndOwnsPasswords(true);
    service.registerUser(QStringLiteral("1024"), QStringLiteral("set-by-the-back-end"));
    ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("client"))));
    FeatureScreens::registerAll();
    // Created after the pictures are written and before any screen is shown. If it were not
    // watching, its empty list at the end would prove nothing.
    OpenedFiles opened(pictures.path());
    ASSERT_TRUE(opened.watching());

    {
        // The inner block destroys the delegate and its screens before the chat client and base
        // address are taken away.
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        MainViewController *main = delegate.mainController();
        ASSERT_TRUE(waitUntil([&] { return !main->hasPendingFaces(); }));
        // The home tab's reward pop-up comes with its billboard's reply and holds the keys
        // until it is closed: close it by its button, as a person does.
        waitForReplies();
        // No pop-up is fine too; if there is one, the walk waits until it has gone, since it would
        // hold the keys needed for the login.
        if (ViewController *reward = main->navigationController()->presentedViewController()) {
            QPushButton *close = reward->findChild<QPushButton *>();
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !main->navigationController()->presentedViewController(); }));
        }
        // Tabs count from 0, so this is the fourth.
        QTest::mouseClick(main->tabBarView()->tabBarButtons().at(3), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return visibleButton(main->profileVC(), QStringLiteral("登录")) != nullptr; }));
        QTest::mouseClick(visibleButton(main->profileVC(), QStringLiteral("登录")), Qt::LeftButton);
        // Waiting for the page by its type is what makes the static_cast below valid.
        ASSERT_TRUE(waitUntil([&] {
            return dynamic_cast<LoginViewController *>(delegate.navigationController()->topViewController()) != nullptr;
        }));
        typeLoginAndTap(static_cast<LoginViewController *>(delegate.navigationController()->topViewController()));

        // Back on the tab, its header filled from the back end.
        QLabel *name = nullptr;
        QLabel *org = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            name = main->profileVC()->findChild<QLabel *>(QStringLiteral("nameLabel"));
            org = main->profileVC()->findChild<QLabel *>(QStringLiteral("orgLabel"));
            return name && org && name->isVisibleTo(main->profileVC()) && !name->text().isEmpty();
        }, 10000)) << alerts->messages().join('|').toStdString();
        // Grabbing paints the tab, so pictures the labels would load while drawing are requested
        // before the list of opened files is taken.
        const QImage look = main->profileVC()->grab().toImage();

        // text() returns the string as it was set whatever the format, so this alone would pass
        // for a label that renders markup; the format checks below settle that.
        EXPECT_EQ(name->text(), realname);
        EXPECT_EQ(org->text(), company);
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        EXPECT_EQ(org->textFormat(), Qt::PlainText);
        QStringList reading;
        // Looks at all the labels on the tab, in case the name or company is shown in another one
        // too.
        for (const QLabel *label : main->profileVC()->findChildren<QLabel *>())
            if (readsMarkup(label))
                reading << label->objectName() + QLatin1Char('=') + label->text();
        EXPECT_EQ(reading.join(QLatin1Char('|')).toStdString(), "") << "labels reading their text as markup";
        EXPECT_EQ(opened.take().join(QStringLiteral(", ")).toStdString(), "") << "pictures read";
        EXPECT_EQ(pictureColouredPixels(look), 0);
    }
    // The shared client was built on `service`, a local of this test, so it is released before
    // that goes out of scope.
    ImClient::setShared(nullptr);
    qunsetenv("EXH_BASE_URL");
}

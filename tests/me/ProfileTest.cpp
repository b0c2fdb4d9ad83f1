/*
 * Exercises the profile tab in its logged-out and logged-in faces, together with the own-card and
 * QR code screens reached from it. Most logged-in tests go through openLoggedIn(), which waits for
 * the user's data and lets the loading hint expire, so that later checks start from a quiet
 * screen. The reply's values end up in the screen and in the user defaults, and the tests compare
 * the two. A new avatar travels from the card back to the tab, and from the tab to the next card
 * opened. Failure tests stop the back end first and then make sure no hint keeps blocking touches.
 */
#include "MeTestSupport.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/net/SessionKeys.h"
#include "shell/me/KIVMyQRCodeViewController.h"
#include "shell/me/KIVProfileViewController.h"
#include "shell/me/KIVUserInfoMeViewController.h"
#include "shell/me/QrCodeReader.h"
#include "shell/me/QrPayload.h"

class ProfileTest : public MeTest
{
protected:
    // The tab logged in, its first "getMyInfo" answered and the hint gone.
    void openLoggedIn()
    {
        profile = new KIVProfileViewController;
        show(profile);
        profile->checkAndSetupSubviews();
        ASSERT_TRUE(waitUntil([&] { return profile->meUserInfo().has_value(); }));
        // The hint goes by timer, so without this step it would still count as blocking in the
        // tests that follow.
        clock->advance(1000);
        QCoreApplication::processEvents();
    }

    // Looks the cell up afresh on each call, and gives null when the header row has no cell or the
    // cell no such label.
    QLabel *headerLabel(const QString &name) const
    {
        TableViewCell *cell = profile->tableView()->cellForRow({0, 0});
        return cell ? cell->findChild<QLabel *>(name) : nullptr;
    }

    KIVProfileViewController *profile = nullptr;
};

TEST_F(ProfileTest, LoggedOutFaceOpensLoginAndRegistration)
{
    // SetUp has logged the user in, so the flag is cleared before the screen is created.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    profile = new KIVProfileViewController;
    show(profile);
    profile->checkAndSetupSubviews();
    EXPECT_EQ(profile->tableView(), nullptr);
    ASSERT_NE(button(profile, QStringLiteral("登录")), nullptr);
    // Placed from the top of the screen, so it stays clear of the tab bar.
    QPushButton *login = button(profile, QStringLiteral("登录"));
    // The position is taken in window coordinates. On the 320 by 568 screen x is half the width
    // and y is 0.57 * 568 + 110 = 433.76, cut to 433, so the button ends at 483.
    EXPECT_EQ(QRect(login->mapTo(login->window(), QPoint(0, 0)), login->size()),
              QRect(160, int(0.57 * 568 + 110), 100, 50));

    button(profile, QStringLiteral("注册"))->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVVerifyPhoneNumberViewController"));
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("operationFlag")).toInt(), 1);
    // Goes back to the logged-out face, since the login button belongs to the screen underneath.
    nav->popViewController(false);
    button(profile, QStringLiteral("登录"))->click();
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("LoginViewController"));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getMyInfo")), 0);
}

TEST_F(ProfileTest, LoggedInFaceShowsTheUserAndKeepsTheSessionValues)
{
    // Stored before the tab opens, because the first request has to carry it as its time stamp.
    UserDefaults::standard().setValue(QStringLiteral("myInfoTimeStamp"), 1234);
    openLoggedIn();
    const auto sent = backend.requests(QStringLiteral("/app/getMyInfo"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().fields.value(QStringLiteral("p.q.ts")), QStringLiteral("1234"));
    // The reply brings a newer stamp, which replaces 1234 for the next request.
    EXPECT_GT(UserDefaults::standard().integerForKey(QStringLiteral("myInfoTimeStamp")), 1234);

    ASSERT_NE(headerLabel(QStringLiteral("nameLabel")), nullptr);
    EXPECT_EQ(headerLabel(QStringLiteral("nameLabel"))->text(), QStringLiteral("张三"));
    EXPECT_EQ(headerLabel(QStringLiteral("orgLabel"))->text(), QStringLiteral("上海会展科技有限公司"));
    EXPECT_NE(profile->tableView()->cellForRow({0, 0})->findChild<QWidget *>(QStringLiteral("icon_verified")), nullptr);
    const UserDefaults &defaults = UserDefaults::standard();
    // The defaults hold these values as text, numbers included: sex is kept as "1".
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserRealName), QStringLiteral("张三"));
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserSex), QStringLiteral("1"));
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserDuty), QStringLiteral("市场经理"));
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserEnterpriseId), QStringLiteral("77"));
    EXPECT_EQ(profile->avatarUrlSeg(), QStringLiteral("upload/avatar/1024.png"));
    EXPECT_EQ(blockingHints(), 0);

    // Back on the tab with data loaded: no new request.
    nav->pushViewController(new PlaceholderViewController(QStringLiteral("x"), {}), false);
    nav->popViewController(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getMyInfo")), 1);
}

TEST_F(ProfileTest, ManagementRowFollowsTheEnterpriseRoles)
{
    struct Case { QVariant roles; bool management; };
    // The roles are read digit by digit: 2 or 4 brings the management row, alone or together in
    // either order, while 3 does not. The invalid QVariant stands for a key that is not set at
    // all, as opposed to an empty text.
    const Case cases[] = {{QStringLiteral("24"), true}, {QStringLiteral("42"), true}, {QStringLiteral("2"), true},
                          {QStringLiteral("4"), true}, {QStringLiteral("3"), false}, {QString(), false}, {QVariant(), false}};
    for (const Case &c : cases) {
        if (c.roles.isValid())
            UserDefaults::standard().setValue(SessionKeys::kLoginUserEEType, c.roles);
        else
            UserDefaults::standard().removeObjectForKey(SessionKeys::kLoginUserEEType);
        // The titles depend on the defaults alone, so no screen has to be opened.
        const QStringList titles = KIVProfileViewController::menuTitles();
        EXPECT_EQ(titles.size(), c.management ? 6 : 5) << c.roles.toString().toStdString();
        EXPECT_EQ(titles.contains(QStringLiteral("管理")), c.management);
        if (c.management) {
            // The row is inserted at index 3 and not appended, so the rows after it move down by
            // one.
            EXPECT_EQ(titles.at(3), QStringLiteral("管理"));
        }
    }
}

TEST_F(ProfileTest, MenuRowsOpenTheirScreens)
{
    // Role 4 adds the management row, which is why it can be tapped at 3 and the last row is 5
    // instead of 4.
    UserDefaults::standard().setValue(SessionKeys::kLoginUserEEType, QStringLiteral("4"));
    openLoggedIn();
    struct Case { int row; QString screen; QString key; QVariant value; };
    // The base address already ends in a slash, so paths are appended without one.
    const QString base = backend.baseUrl();
    const Case cases[] = {
        {0, QStringLiteral("KIVMyRelationsViewController"), QStringLiteral("operationFlag"), 0},
        {2, QStringLiteral("ChatViewController"), QStringLiteral("chatter"), QStringLiteral("1")},
        {3, QStringLiteral("KIVWebViewController"), QStringLiteral("url"), base + QStringLiteral("p/admin/index.html")},
        {5, QStringLiteral("KIVWebViewController"), QStringLiteral("url"), base + QStringLiteral("p/about.html?v=1.6.0")},
    };
    for (const Case &c : cases) {
        // Section 1 is the menu; section 0 holds the header row with the user.
        profile->tableView()->tapRow({1, c.row});
        ASSERT_NE(topPlaceholder(), nullptr);
        EXPECT_EQ(topPlaceholder()->screenName(), c.screen);
        EXPECT_EQ(topPlaceholder()->properties().value(c.key), c.value) << c.row;
        // Each case starts from the tab again, otherwise the next tap would act on a covered
        // screen.
        nav->popViewController(false);
    }
}

TEST_F(ProfileTest, FailedConnectionLeavesNoBlockingHint)
{
    profile = new KIVProfileViewController;
    show(profile);
    // Stopped before the setup call, so that the first request for the user's data fails.
    backend.stop();
    profile->checkAndSetupSubviews();
    EXPECT_EQ(blockingHints(), 1) << "the loading hint blocks touches while it waits";
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }, 10000));
    // The alert may come while the hint is still fading, so the clock is moved on before counting.
    clock->advance(1000);
    EXPECT_EQ(blockingHints(), 0);
}

TEST_F(ProfileTest, ExpiredLoginShowsNoBusinessAlertAndTakesTheReplyTs)
{
    // Sessions end at the back end only. The app's flag still says logged in, so the request is
    // sent and then refused.
    backend.expireAllSessions();
    UserDefaults::standard().setValue(QStringLiteral("myInfoTimeStamp"), 55);
    profile = new KIVProfileViewController;
    show(profile);
    profile->checkAndSetupSubviews();
    // The stored 55 is removed when the refusal is handled, so its absence marks the moment from
    // which the checks below mean something.
    ASSERT_TRUE(waitUntil([&] { return !UserDefaults::standard().contains(QStringLiteral("myInfoTimeStamp")); }));
    clock->advance(1000);
    EXPECT_EQ(blockingHints(), 0);
    // The expiry text must not show up as an ordinary business alert, and no user data may be kept
    // from such a reply.
    EXPECT_FALSE(alerts->messages().contains(QStringLiteral("登录已过期")));
    EXPECT_FALSE(profile->meUserInfo().has_value());
}

TEST_F(ProfileTest, OwnCardShowsTheUsersQrCode)
{
    openLoggedIn();
    profile->tableView()->tapRow({0, 0});
    auto *card = dynamic_cast<KIVUserInfoMeViewController *>(top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title(), QStringLiteral("名片信息"));
    EXPECT_EQ(card->fieldText(KIVUserInfoMeViewController::Field::Phone), QStringLiteral("13800000000"));
    card->tableView()->tapRow({0, 3});
    auto *code = dynamic_cast<KIVMyQRCodeViewController *>(top());
    ASSERT_NE(code, nullptr);
    // The drawn image is decoded again rather than compared, so the check covers what a scanner
    // would read and not how the code looks.
    const QStringList texts = QrCodeReader::decode(code->codeImage());
    ASSERT_EQ(texts.size(), 1);
    // After decoding, the payload still has to be turned into its plain form; userid is the
    // logged-in user.
    EXPECT_EQ(QrPayload::readPlain(texts.first()), QStringLiteral("action=3&userid=1024&id=77"));
}

TEST_F(ProfileTest, AvatarUploadShowsProgressAndTheNewAvatar)
{
    openLoggedIn();
    profile->tableView()->tapRow({0, 0});
    auto *card = dynamic_cast<KIVUserInfoMeViewController *>(top());
    ASSERT_NE(card, nullptr);
    QImage picture(300, 300, QImage::Format_RGB32);
    // One flat colour lets a single pixel stand for the whole picture when it is fetched back.
    picture.fill(QColor(10, 200, 30));
    // Hands the picture over at once, so the upload hint is already up when tapRow() returns.
    ImagePicker::picker() = [&](ViewController *, ImagePicker::Source source, std::function<void(const QImage &)> picked) {
        EXPECT_EQ(source, ImagePicker::Source::PhotoLibrary);
        picked(picture);
    };
    card->tableView()->tapRow({0, 0});
    EXPECT_TRUE(hints().contains(QStringLiteral("正在上传头像...")));
    double progress = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (ProgressHud *hud : window->findChildren<ProgressHud *>())
            if (hud->labelText() == QStringLiteral("正在上传头像..."))
                progress = std::max(progress, hud->progress());
        // The underscore tells the new path from the old one: upload/avatar/1024.png does not
        // start with upload/avatar/1024_.
        return card->avatarUrlSeg().startsWith(QStringLiteral("upload/avatar/1024_"));
    }));
    EXPECT_DOUBLE_EQ(progress, 1.0);
    EXPECT_TRUE(hints().contains(QStringLiteral("上传完成!")));
    // One path has to arrive in three places: the card, the tab behind it and the user defaults.
    EXPECT_EQ(profile->avatarUrlSeg(), card->avatarUrlSeg());
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserAvatar), card->avatarUrlSeg());
    clock->advance(2000);
    EXPECT_EQ(blockingHints(), 0);

    // The back end serves the uploaded picture at the path it answered.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(backend.baseUrl() + card->avatarUrlSeg())));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    const QImage served = QImage::fromData(reply->readAll());
    ASSERT_FALSE(served.isNull());
    EXPECT_EQ(served.size(), picture.size());
    EXPECT_EQ(served.pixelColor(5, 5), QColor(10, 200, 30));
    // The reply from get() is the caller's to delete, and this happens while its network manager
    // still exists.
    delete reply;
}

TEST_F(ProfileTest, AvatarUploadFailureLeavesNoBlockingHint)
{
    openLoggedIn();
    profile->tableView()->tapRow({0, 0});
    auto *card = dynamic_cast<KIVUserInfoMeViewController *>(top());
    ASSERT_NE(card, nullptr);
    // The card is already open with its data, so only the upload itself meets the stopped back
    // end.
    backend.stop();
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Called directly, which leaves the picker out of this test.
    card->uploadHeadIconWithImage(picture);
    ASSERT_TRUE(waitUntil([&] { return hints().contains(QStringLiteral("上传失败!")); }, 10000));
    clock->advance(2000);
    EXPECT_EQ(blockingHints(), 0);
    // The path changes only on success, so the old avatar stays in use.
    EXPECT_EQ(card->avatarUrlSeg(), QStringLiteral("upload/avatar/1024.png"));
}

TEST_F(ProfileTest, AvatarButtonEnlargesTheAvatarAndOwnCardGetsTheNewPath)
{
    openLoggedIn();
    // The avatar is loaded separately after the table appears, and the cell may be rebuilt
    // meanwhile, so both are looked up on each poll.
    ASSERT_TRUE(waitUntil([&] {
        auto *avatar = profile->tableView()->cellForRow({0, 0})->findChild<ImageView *>(QStringLiteral("avatar"));
        return avatar && !avatar->image().isNull();
    }));
    ImageView *shown = nullptr;
    // Replaces the enlarged view with a recorder that notes which image view was handed over.
    ImagePicker::avatarBrowser() = [&](ImageView *view) { shown = view; };
    profile->tableView()->cellForRow({0, 0})->findChild<QPushButton *>(QStringLiteral("avatarButton"))->click();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), QStringLiteral("avatar"));

    // The same call the card makes after an upload, made here without one.
    profile->updateHeadIconSuccess(QStringLiteral("upload/avatar/1024_9.png"));
    profile->tableView()->tapRow({0, 0});
    auto *card = dynamic_cast<KIVUserInfoMeViewController *>(top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->avatarUrlSeg(), QStringLiteral("upload/avatar/1024_9.png"));
    // The new path must reach the user record given to the card as well as the avatar it shows.
    EXPECT_EQ(card->meUserInfo->avatar, QStringLiteral("upload/avatar/1024_9.png"));
}

// The own chat profile: avatar upload and nickname, over the profile store.
#include "ImContactsFixture.h"

#include "imcontacts/ChatProfileViews.h"
#include "imcontacts/UserProfileEditViewController.h"
#include "platform/widgets/CameraDevice.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ImageView.h"

// Drives the profile editor through its nickname prompt and its avatar sheet, and follows the
// result into the rows, the profile store and the push options. The image picker is replaced by
// one that notes the requested source and hands over a generated picture at once; the upload after
// it finishes later, so the tests wait for its hint. The picker and the camera check are
// process-wide hooks, which is why TearDown puts them back before the fixture goes.
class ProfileEditTest : public ImContactsFixture
{
protected:
    void SetUp() override
    {
        ImContactsFixture::SetUp();
        // picker() returns a reference to the hook, so the assignment replaces it for everyone.
        // The lambda captures this test object and must not stay installed after the object is
        // gone.
        ImagePicker::picker() = [this](ViewController *, ImagePicker::Source source, ImagePicker::Picked picked) {
            sources << source;
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            picked(image);
        };
    }
    void TearDown() override
    {
        ImagePicker::reset();
        // The upload test switches the camera on. Setting it back lets the next test start on a
        // device without one.
        CameraDevice::availableCheck() = [] { return false; };
        ImContactsFixture::TearDown();
    }
    UserProfileEditViewController *openEditor()
    {
        return open<UserProfileEditViewController>(QStringLiteral("UserProfileEditViewController"));
    }
    // Gives an empty string when the row has no cell at the moment, so that a waiting loop can
    // poll it while the table reloads.
    static QString nicknameRow(UserProfileEditViewController *editor)
    {
        TableViewCell *cell = editor->tableView()->cellForRow({0, 1});
        return cell ? cell->detailTextLabel()->text() : QString();
    }

    QList<ImagePicker::Source> sources;
};

TEST_F(ProfileEditTest, WithoutAProfileShowsDefaultsAndTheImUserName)
{
    auto *editor = openEditor();
    EXPECT_EQ(editor->title(), tr("setting.personalInfo"));
    EXPECT_EQ(editor->tableView()->rectForRow({0, 0}).height(), 80);
    EXPECT_EQ(editor->tableView()->rectForRow({0, 1}).height(), 50);
    EXPECT_TRUE(editor->usernameLabel()->text().isEmpty());
    EXPECT_EQ(editor->headImageView()->image(), ChatProfileViews::defaultAvatar());
    // If the default avatar failed to load, two null images would still compare equal above.
    EXPECT_FALSE(editor->headImageView()->image().isNull());
    EXPECT_EQ(nicknameRow(editor), QStringLiteral("1024"));
}

TEST_F(ProfileEditTest, NewNicknameUpdatesTheRowAndThePushNickname)
{
    auto *editor = openEditor();
    editor->tableView()->tapRow({0, 1});
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, tr("setting.editName"));
    alerts->answer(1, {QString()}); // empty: nothing happens
    drainEvents();
    EXPECT_FALSE(hints().contains(tr("setting.saving")));

    editor->tableView()->tapRow({0, 1});
    alerts->answer(1, {QStringLiteral("多多的朋友")});
    EXPECT_TRUE(hints().contains(tr("setting.saving")));
    // The row and the push nickname are two results of one save. Separate waits let either of them
    // arrive later than the other.
    ASSERT_TRUE(waitUntil([&] { return nicknameRow(editor) == QStringLiteral("多多的朋友"); }));
    ASSERT_TRUE(waitUntil([&] { return app->pushOptions()->nickname == QStringLiteral("多多的朋友"); }));
}

TEST_F(ProfileEditTest, UploadFromTheLibraryAndAFailedUploadSaysSo)
{
    auto *editor = openEditor();
    editor->tableView()->tapRow({0, 0});
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown()[0].otherTitles, (QStringList{tr("setting.cameraUpload"), tr("setting.localUpload")}));
    // No camera on this device: the camera button does nothing.
    sheets->answer(0);
    EXPECT_TRUE(sources.isEmpty());

    // Answers the handler directly, without opening the sheet again. The index follows the button
    // order checked above: 0 is the camera, 1 the library.
    editor->avatarSheetAnswered(1);
    ASSERT_EQ(sources, QList<ImagePicker::Source>{ImagePicker::Source::PhotoLibrary});
    ASSERT_TRUE(waitForHint(tr("setting.uploadSuccess")));
    const auto profile = UserProfileManager::sharedInstance().getCurUserProfile();
    ASSERT_TRUE(profile.has_value());
    EXPECT_FALSE(profile->imageUrl.isEmpty());
    // The view has to load the stored address, not just keep showing the picked picture.
    EXPECT_EQ(editor->headImageView()->loadingUrl(), profile->imageUrl);

    // With the profile service off, the same steps must end in the failure hint.
    useProfileService(false);
    editor->avatarSheetAnswered(1);
    ASSERT_TRUE(waitForHint(tr("setting.uploadFail")));

    CameraDevice::availableCheck() = [] { return true; };
    // Index 0 did nothing before. Now that a camera is reported, the same answer reaches the
    // picker.
    editor->avatarSheetAnswered(0);
    EXPECT_EQ(sources.last(), ImagePicker::Source::Camera);
}

/*
 * Exercises the card exchange hub: its four rows, the search entry, the prompt for a room name,
 * and the path from a photo through the upload to the card form. The fixture swaps the image
 * picker for one that answers at once with a small generated picture, and the back end's
 * addContactsCard for a handler that keeps the uploaded parts and replies with a card or a
 * refusal. Tests tap rows or call the hub directly, then check the top screen, the alerts, the
 * progress hint and the requests received. The picker is process-wide, so it has to be put back
 * after each test.
 */
#include "CardsTestSupport.h"

#include <QLabel>

#include "cards/KIVActionTableViewCell.h"
#include "cards/KIVCardDetailViewController.h"
#include "cards/KIVContactsActionViewController.h"
#include "cards/KIVGroupExchangeCardsViewController.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/StringTable.h"

namespace {

using Hub = KIVContactsActionViewController;

class HubTest : public CardsTest
{
protected:
    // The base set-up runs first because it starts the back end whose action is replaced here.
    void SetUp() override
    {
        CardsTest::SetUp();
        // The picture is delivered inside the picker call itself, so a tap on the photo row has
        // already handed it to the hub when tapRow returns.
        ImagePicker::picker() = [this](ViewController *, ImagePicker::Source source, ImagePicker::Picked picked) {
            pickedSources << source;
            QImage photo(40, 30, QImage::Format_RGB32);
            photo.fill(Qt::darkCyan);
            picked(photo);
        };
        // The parts are stored before the refusal is looked at, so refused uploads are recorded as
        // well. The refusal text is read when the request arrives; a test must set it before
        // uploading.
        backend.registerAction(QStringLiteral("/app/addContactsCard"), true, [this](SampleBackend &b, const BackendRequest &r) {
            std::lock_guard lock(m_mutex);
            m_files = r.files;
            if (!refusal.isEmpty())
                return BackendReply::error(108001, refusal);
            return BackendReply::ok(b.fixture(QStringLiteral("me")).toObject().value(QStringLiteral("recognisedCard")));
        });
    }
    // The installed picker captures this fixture, so it is removed before the fixture goes away.
    void TearDown() override
    {
        ImagePicker::reset();
        CardsTest::TearDown();
    }
    Hub *showHub() { return showNamed<Hub>(QStringLiteral("contactsAction")); }
    // Returns a copy taken under the lock the handler also holds, so the list can't change while a
    // test reads it.
    QList<BackendFilePart> files()
    {
        std::lock_guard lock(m_mutex);
        return m_files;
    }

    QList<ImagePicker::Source> pickedSources;
    QString refusal;
    std::mutex m_mutex;
    QList<BackendFilePart> m_files;
};

TEST_F(HubTest, FourRowsUnderTheSearchBar)
{
    Hub *hub = showHub();
    EXPECT_EQ(hub->title(), QStringLiteral("交换名片"));
    ASSERT_EQ(hub->tableView()->numberOfSections(), 1);
    ASSERT_EQ(hub->tableView()->numberOfRows(0), 4);
    QStringList titles;
    for (int row = 0; row < 4; ++row) {
        auto *cell = dynamic_cast<KIVActionTableViewCell *>(hub->tableView()->cellForRow({0, row}));
        ASSERT_NE(cell, nullptr);
        titles << cell->titleLabel()->text();
        EXPECT_FALSE(cell->subtitleLabel()->text().isEmpty());
    }
    EXPECT_EQ(titles, (QStringList{StringTable::text(QStringLiteral("contacts.qrcodeFriend")),
                                   StringTable::text(QStringLiteral("contacts.cardFriend")),
                                   StringTable::text(QStringLiteral("contacts.faceToFaceCreate")),
                                   StringTable::text(QStringLiteral("contacts.faceToFaceJoin"))}));
    // The comparison above looks up both sides by key and would hold even if a lookup merely gave
    // back the key. This line rules that out.
    EXPECT_NE(titles[0], QStringLiteral("contacts.qrcodeFriend")); // the string table has the texts

    // Only rows 0 and 3 open a screen straight away. Row 1 goes to the camera and row 2 asks for a
    // name first; both have tests of their own.
    struct
    {
        int row;
        const char *screen;
        QVariantMap properties;
    } const opens[] = {
        {0, "KIVAVQRCodeScanViewController", {{QStringLiteral("dActionOpt"), 0}}},
        {3, "KIVGroupExchangeCardsViewController", {{QStringLiteral("operationFlag"), 1}}},
    };
    for (const auto &open : opens) {
        SCOPED_TRACE(open.screen);
        hub->tableView()->tapRow({0, open.row});
        // The scanner belongs to another area and opens as a placeholder that records its name and
        // properties. The room is a real card screen, so its property is read from the object.
        if (open.row == 0) {
            ASSERT_NE(topPlaceholder(), nullptr);
            EXPECT_EQ(topPlaceholder()->screenName(), QLatin1String(open.screen));
            EXPECT_EQ(topPlaceholder()->properties(), open.properties);
        } else {
            auto *room = dynamic_cast<KIVGroupExchangeCardsViewController *>(top());
            ASSERT_NE(room, nullptr);
            EXPECT_EQ(room->operationFlag, 1);
        }
        EXPECT_FALSE(hub->tableView()->indexPathForSelectedRow());
        // Back to the hub, so that the next tap starts from the same stack.
        nav->popToViewController(hub, false);
    }
    hub->showSearchView();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("AddFriendViewController"));
}

TEST_F(HubTest, TheRoomNamePromptOpensARoomOrNothing)
{
    Hub *hub = showHub();
    hub->tableView()->tapRow({0, 2});
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("请先输入群组名称"));
    EXPECT_EQ(alerts->shown()[0].textFieldPlaceholders.size(), 1);
    // Button 0 opens nothing, even though a name was typed.
    alerts->answer(0, {QStringLiteral("展位")}); // cancel
    EXPECT_EQ(top(), hub);

    hub->tableView()->tapRow({0, 2});
    // Confirming with an empty name is accepted: the room opens with empty remarks.
    alerts->answer(1, {QString()});
    auto *room = dynamic_cast<KIVGroupExchangeCardsViewController *>(top());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->operationFlag, 0);
    EXPECT_EQ(room->remarks, QString());
    EXPECT_EQ(room->title(), QStringLiteral("面对面交换名片"));
    ASSERT_TRUE(waitForRequests(QStringLiteral("openCardRoom"), 1));
    // Comparing the whole map shows that empty values are still sent as fields, and that no others
    // are.
    EXPECT_EQ(lastRequest(QStringLiteral("openCardRoom")).fields,
              (QMap<QString, QString>{{QStringLiteral("p.q.lon"), QString()},
                                      {QStringLiteral("p.q.lat"), QString()},
                                      {QStringLiteral("p.str1"), QString()}}));
}

TEST_F(HubTest, ThePhotographedCardUploadsAndOpensTheForm)
{
    Hub *hub = showHub();
    hub->tableView()->tapRow({0, 1});
    EXPECT_EQ(pickedSources, QList<ImagePicker::Source>{ImagePicker::Source::Camera});
    ASSERT_NE(hub->uploadHud(), nullptr);
    EXPECT_EQ(hub->uploadHud()->labelText(), QStringLiteral("上传中..."));
    EXPECT_EQ(hub->uploadHud()->detailsLabelText(), QStringLiteral("0% 完成"));
    EXPECT_TRUE(hub->uploadHud()->userInteractionEnabled());
    // Progress is fed in by hand to get exact figures: 512 of 1024 bytes is 0.5, shown as "50.0%"
    // with one decimal, while the starting text is a bare "0%".
    hub->uploadProgress(512, 1024);
    EXPECT_EQ(hub->uploadHud()->detailsLabelText(), QStringLiteral("50.0% 完成"));
    EXPECT_DOUBLE_EQ(hub->uploadHud()->progress(), 0.5);

    // The form opens only once the reply is in, so from here on the request and its parts are
    // there to inspect.
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<KIVCardDetailViewController *>(top()) != nullptr; }));
    const SampleBackend::Seen upload = lastRequest(QStringLiteral("addContactsCard"));
    EXPECT_EQ(upload.fields.value(QStringLiteral("p.int1")), QStringLiteral("3"));
    const QList<BackendFilePart> parts = files();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].name, QStringLiteral("p.file1.file"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}\\.png$")).match(parts[0].fileName).hasMatch()) << parts[0].fileName.toStdString();
    EXPECT_EQ(parts[0].contentType, QStringLiteral("image/png"));
    EXPECT_TRUE(parts[0].content.startsWith("\xFF\xD8")); // JPEG bytes under the PNG name
    EXPECT_EQ(QImage::fromData(parts[0].content).size(), QSize(40, 30)); // the whole photo

    auto *form = static_cast<KIVCardDetailViewController *>(top());
    EXPECT_EQ(form->operationFlag, 0);
    // The id 9 comes from the recognisedCard entry the handler returned, which shows that the form
    // was filled from the reply.
    EXPECT_EQ(form->form()->card().lId, 9);
}

TEST_F(HubTest, ADeniedCameraOrACancelledPickerUploadsNothing)
{
    Hub *hub = showHub();
    ImagePicker::cameraAccessCheck() = [] { return ImagePicker::CameraAccess::Denied; };
    hub->takePhotoFromCamera();
    EXPECT_TRUE(pickedSources.isEmpty());
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("请在设置中开启朗汇的相机使用权限")});
    ImagePicker::cameraAccessCheck() = [] { return ImagePicker::CameraAccess::Authorized; };
    // This picker never calls back, which is all the hub sees of a cancelled choice.
    ImagePicker::picker() = [](ViewController *, ImagePicker::Source, ImagePicker::Picked) {}; // cancelled
    hub->takePhotoFromCamera();
    // A short watch gives a mistaken upload time to show itself before the count is checked.
    settle(50);
    EXPECT_EQ(hub->uploadHud(), nullptr);
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/addContactsCard")), 0);
}

TEST_F(HubTest, ARefusedUploadTakesTheBlockingHintDownAndSaysWhy)
{
    refusal = QStringLiteral("无法识别名片");
    Hub *hub = showHub();
    // Hands the image over directly, leaving out the camera and the picker.
    hub->uploadImageFile(QImage(10, 10, QImage::Format_RGB32));
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("无法识别名片")});
    // Timers run on the manual clock, so a hint that hides after a delay would stay up for good
    // unless time is moved on.
    clock->advance(1000);
    EXPECT_TRUE(shownHints().isEmpty());
    EXPECT_EQ(top(), hub);
}

} // namespace

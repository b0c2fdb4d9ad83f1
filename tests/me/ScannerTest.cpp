/*
 * Runs the scanner screen inside a navigation stack, with the camera, backend, clock, sounds and
 * alerts under the tests' control. A text enters as a camera picture, a picture file or a direct
 * call, and its effect is read from the top screen, the hints, the sounds and the requests sent.
 * Each test opens the scanner before it scans. Taking a code stops scanning, and whether it starts
 * again depends on the outcome, so isScanning() is both a result and the sign that a reply was
 * handled.
 */
#include "MeTestSupport.h"

#include <QPainter>
#include <QTest>

#include "core/model/TableRecords.h"
#include "core/util/AppConfig.h"
#include "core/util/CredentialCipher.h"
#include "core/util/KIVCreateQRCodeUtilBsn.h"
#include "shell/me/KIVAVQRCodeScanViewController.h"
#include "shell/me/QrPayload.h"

namespace {
// Wraps any plain text as a code, including malformed ids that codeText cannot produce because it
// takes ints.
QString payloadCode(const QString &plain)
{
    return AppConfig::baseUrl() + QStringLiteral("r?") + CredentialCipher::encrypt(plain);
}
} // namespace

class ScannerTest : public MeTest
{
protected:
    // Shows a new scanner and makes it the current one, so a loop can call this once per case. The
    // mode and the id are set before the screen is shown; the defaults give the ordinary mode.
    void open(int dActionOpt = 0, int lId = 0)
    {
        scanner = new KIVAVQRCodeScanViewController;
        scanner->dActionOpt = dActionOpt;
        scanner->lId = lId;
        show(scanner);
        ASSERT_TRUE(scanner->isScanning());
    }

    // Enters behind the camera and the image reader, as if exactly one code had been found.
    void scan(const QString &text) { scanner->captureOutput({text}); }

    KIVAVQRCodeScanViewController *scanner = nullptr;
};

TEST_F(ScannerTest, CameraPictureOfAPersonCodeOpensTheUserCard)
{
    open();
    ASSERT_NE(lastCamera, nullptr);
    const QImage code = KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn().colouredCode(
        QrPayload::codeText(3, 1025, 78), 240, 60, 74, 89);
    // The code covers only part of a larger grey frame, so the reader has to locate it as it would
    // in a real camera picture.
    QImage frame(400, 600, QImage::Format_RGB32);
    frame.fill(Qt::lightGray);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // frame is delivered.
    QPainter(&frame).drawImage(80, 120, code);
    lastCamera->deliver(frame);

    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVUserCardDetailViewController"));
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("userId")).toInt(), 1025);
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("operationFlag")).toInt(), 2);
    EXPECT_EQ(scanner->receiveUserId(), 1025);
    EXPECT_FALSE(scanner->isScanning()) << "one code at a time";
}

TEST_F(ScannerTest, PersonAmongTheLocalContactsOpensTheContactCard)
{
    ContactsDetail contact;
    // The local record's own id differs from both numbers in the code: the match goes by user_id
    // 1025, and the card opened is that of record 31, not 78.
    contact.lId = 31;
    contact.user_id = 1025;
    ASSERT_TRUE(TableStore::shared().insert(contact));
    open();
    scan(payloadCode(QStringLiteral("action=3&userid=1025&id=78")));
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVContactsCardDetailViewController"));
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("contactsDetail")).toMap().value(QStringLiteral("lId")).toInt(), 31);
}

TEST_F(ScannerTest, ActionsOpenTheirScreens)
{
    struct Case { QString plain; QString screen; QString key; QVariant value; };
    const QString pointCard = AppConfig::baseUrl() + QStringLiteral("app/collectPointCard?p.id1=4&p.id2=-8");
    // The expected value is a QVariant so that one table can hold both integer ids and the page
    // address.
    const Case cases[] = {
        {QStringLiteral("action=2&id=15"), QStringLiteral("KIVExhibitorDetailViewController"), QStringLiteral("ee_id"), 15},
        {QStringLiteral("action=6&act_id=4&ee_id=-8"), QStringLiteral("KIVWebViewController"), QStringLiteral("url"), pointCard},
        {QStringLiteral("action=3&userid=1025&id=78"), QStringLiteral("KIVUserCardDetailViewController"), QStringLiteral("userId"), 1025},
    };
    for (const Case &c : cases) {
        // A scanner that opened a screen has stopped scanning, so each case starts with a fresh
        // one.
        open();
        scan(payloadCode(c.plain));
        ASSERT_NE(topPlaceholder(), nullptr) << c.plain.toStdString();
        EXPECT_EQ(topPlaceholder()->screenName(), c.screen);
        EXPECT_EQ(topPlaceholder()->properties().value(c.key), c.value) << c.plain.toStdString();
    }
}

TEST_F(ScannerTest, IdsThatAreNoIntegersOpenNothing)
{
    // The whole value must be a number: escaped characters, a path, trailing letters and plain
    // letters are refused, and so is 99999999999, which exceeds the 32-bit limit of 2147483647.
    for (const QString &plain : {QStringLiteral("action=6&act_id=4%26p.x%3D1&ee_id=8"), QStringLiteral("action=6&act_id=1/../admin&ee_id=2"),
                                 QStringLiteral("action=2&id=15abc"), QStringLiteral("action=3&userid=x&id=1"),
                                 QStringLiteral("action=5&id=99999999999")}) {
        open();
        scan(payloadCode(plain));
        EXPECT_EQ(top(), scanner) << plain.toStdString();
        EXPECT_TRUE(hints().contains(QStringLiteral("无法识别的二维码"))) << plain.toStdString();
        // The last case is a ticket action, so this shows that its id was refused before any
        // request went out.
        EXPECT_EQ(backend.requestCount(QStringLiteral("/manage/verifyExhTicket")), 0);
        // Moves the test clock past the hint's time without really waiting; only then may scanning
        // be on again.
        clock->advance(2000);
        EXPECT_TRUE(scanner->isScanning()) << "scanning resumes after the hint";
    }
}

TEST_F(ScannerTest, UnknownActionDoesNothingAndStaysStopped)
{
    open();
    // The payload is well formed and only its action is unknown. Unlike an unusable id, this gives
    // no hint, and scanning is not resumed.
    scan(payloadCode(QStringLiteral("action=9&id=1")));
    EXPECT_EQ(top(), scanner);
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_TRUE(hints().isEmpty());
}

TEST_F(ScannerTest, OnlyWebAddressesOpenInThePage)
{
    open();
    scan(QStringLiteral("https://example.com/page?x=1"));
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVWebViewController"));
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("webTitle")), QStringLiteral("内容"));
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("url")), QStringLiteral("https://example.com/page?x=1"));

    // Other schemes, plain words and an address without a host all end in the same hint and leave
    // the scanner on top.
    for (const QString &text : {QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("tel:10086"), QStringLiteral("just some words"), QStringLiteral("http://")}) {
        open();
        scan(text);
        EXPECT_EQ(top(), scanner) << text.toStdString();
        EXPECT_TRUE(hints().contains(QStringLiteral("无法识别的二维码"))) << text.toStdString();
    }
}

TEST_F(ScannerTest, TicketCheckPassesOnceThenShowsTheRefusal)
{
    open();
    const QString ticket = QrPayload::ticketCodeText(9);
    scan(ticket);
    // Scanning is off while the request is under way and comes back with the reply. This wait
    // works only because scan() has stopped scanning by the time it returns; otherwise it would
    // end at once.
    ASSERT_TRUE(waitUntil([&] { return scanner->isScanning(); }));
    ASSERT_EQ(backend.requests(QStringLiteral("/manage/verifyExhTicket")).size(), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("/manage/verifyExhTicket")).first().fields.value(QStringLiteral("p.id")), QStringLiteral("9"));
    EXPECT_TRUE(hints().contains(QStringLiteral("验票成功")));
    EXPECT_EQ(sounds->played(), QStringList{QStringLiteral("system:1004")});

    // The same ticket again: the backend now refuses it, and the refusal also resumes scanning but
    // plays system sound 1009 in place of 1004.
    scan(ticket);
    ASSERT_TRUE(waitUntil([&] { return scanner->isScanning(); }));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/manage/verifyExhTicket")), 2);
    EXPECT_TRUE(hints().contains(QStringLiteral("该门票已验过")));
    EXPECT_EQ(sounds->played().last(), QStringLiteral("system:1009"));
    EXPECT_TRUE(alerts->shown().empty()) << "refusals are hints, not alerts";
}

TEST_F(ScannerTest, CheckInModeSendsThePersonAndIgnoresOtherCodes)
{
    // Mode 1 is check-in, and 12 is the id that has to arrive as p.id1 next to the scanned
    // person's p.id.
    open(1, 12);
    scan(QrPayload::codeText(2, 0, 15));
    // Checked without waiting, because an ignored code needs no reply from the backend.
    EXPECT_TRUE(scanner->isScanning()) << "an exhibitor code is ignored and scanning goes on";
    EXPECT_EQ(top(), scanner);

    scan(QrPayload::codeText(3, 1025, 78));
    ASSERT_TRUE(waitUntil([&] { return scanner->isScanning(); }));
    const auto sent = backend.requests(QStringLiteral("/manage/verifyCheckin"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().fields.value(QStringLiteral("p.id")), QStringLiteral("1025"));
    EXPECT_EQ(sent.first().fields.value(QStringLiteral("p.id1")), QStringLiteral("12"));
    EXPECT_TRUE(hints().contains(QStringLiteral("签到成功")));
    EXPECT_EQ(sounds->played(), QStringList{QStringLiteral("system:1004")});
}

TEST_F(ScannerTest, StaffCheckTransportFailureKeepsScanningStopped)
{
    open();
    // Stopped before the scan so that the request itself fails. That differs from a refusal: an
    // alert appears instead of a hint, no sound is played and scanning does not resume.
    backend.stop();
    scan(QrPayload::ticketCodeText(9));
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }, 10000));
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_TRUE(sounds->played().isEmpty());
}

TEST_F(ScannerTest, PictureFileIsReadWithoutACamera)
{
    // Replaced before open(), because the camera is made while the scanner is being shown.
    ScanCameras::factory() = [] { return ScanCameras::makeSystemCamera(); };
    open();
    const QString path = dir.filePath(QStringLiteral("code.png"));
    // The code goes through a real file, so loading the picture is covered as well as reading it.
    ASSERT_TRUE(KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn().colouredCode(QrPayload::codeText(2, 0, 21), 200, 0, 0, 0).save(path));
    ImagePicker::picker() = [&](ViewController *, ImagePicker::Source source, std::function<void(const QImage &)> picked) {
        EXPECT_EQ(source, ImagePicker::Source::PhotoLibrary);
        picked(QImage(path));
    };
    ASSERT_EQ(nav->navigationBar()->rightButtons().size(), 1u);
    nav->navigationBar()->rightButtons().first()->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->properties().value(QStringLiteral("ee_id")).toInt(), 21);

    QString handed;
    open();
    // With this callback set, the caller receives the scanned text as it stands, still encrypted
    // and with its prefix, not the plain pairs.
    scanner->qrUrlBlock = [&](const QString &text) { handed = text; };
    scanner->scanPictureFile(path);
    EXPECT_EQ(handed, QrPayload::codeText(2, 0, 21));
}

TEST_F(ScannerTest, DeniedCameraShowsTheAlertAndStartsNothing)
{
    // Has to be in place before the scanner is shown. open() is not used here because it requires
    // scanning to have started.
    ImagePicker::cameraAccessCheck() = [] { return ImagePicker::CameraAccess::Denied; };
    scanner = new KIVAVQRCodeScanViewController;
    show(scanner);
    EXPECT_FALSE(scanner->isScanning());
    // With access denied the camera is not even created, not merely left idle.
    EXPECT_EQ(lastCamera, nullptr);
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().front().message, QStringLiteral("请在设置中开启朗汇的相机使用权限"));
}

TEST_F(ScannerTest, OverlayGeometryAndScanLineCycle)
{
    open();
    QRView *overlay = scanner->qrView();
    // The window is centred across the 320 wide screen: 60 + 200 + 60.
    EXPECT_EQ(overlay->windowRect(), QRectF(60, 84, 200, 200));
    EXPECT_EQ(overlay->qrMenu()->geometry(), QRect(0, 404, 320, 100));
    // Read before the clock moves: the line starts on the window's top edge.
    EXPECT_EQ(overlay->qrLine()->y(), 84);
    // 197 more ticks draw the line from 84 down to 281, the next one back at 85.
    clock->advance(10 * 197);
    EXPECT_EQ(overlay->qrLine()->y(), 281);
    clock->advance(10);
    EXPECT_EQ(overlay->qrLine()->y(), 85);
}

TEST_F(ScannerTest, OverlayTimerStopsWhenTheScannerIsLeft)
{
    open();
    auto *root = new PlaceholderViewController(QStringLiteral("root"), {});
    // Puts a screen below the scanner so that the last pop has somewhere to go back to.
    nav->setViewControllers({root, scanner});
    QCoreApplication::processEvents();
    ASSERT_TRUE(scanner->qrView()->isScanLineRunning());
    // Other timers may be active too, so the later check asks only for fewer than this count.
    const int running = clock->activeCount();

    nav->pushViewController(new PlaceholderViewController(QStringLiteral("next"), {}), false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scanner->qrView()->isScanLineRunning());
    EXPECT_LT(clock->activeCount(), running);
    EXPECT_FALSE(scanner->isScanning());

    nav->popViewController(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scanner->qrView()->isScanLineRunning()) << "coming back rebuilds the camera and the line";
    EXPECT_TRUE(scanner->isScanning());

    nav->popViewController(false);
    QCoreApplication::processEvents();
    // A deferred delete is not carried out by processEvents when no event loop is running, so it
    // is forced here. The popped scanner may be gone afterwards and must not be used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clock->activeCount(), 0) << "no timer outlives the popped scanner";
}

TEST_F(ScannerTest, HintBarAsksForQrCodesOnly)
{
    open();
    // The click reads the item's type, so it is set first: 1 asks for barcodes and QR codes, 0 for
    // QR codes only.
    scanner->qrView()->qrMenu()->item()->type = 1;
    scanner->qrView()->qrMenu()->item()->click();
    EXPECT_EQ(scanner->scanTypes(), QrCodeReader::Types::BarcodesAndQr);
    scanner->qrView()->qrMenu()->item()->type = 0;
    // This time a real mouse event is sent, which also covers the item's own mouse handling.
    QTest::mouseClick(scanner->qrView()->qrMenu()->item(), Qt::LeftButton);
    EXPECT_EQ(scanner->scanTypes(), QrCodeReader::Types::QrOnly);
}

TEST(QRViewPaint, WindowShowsThePictureBelowAndTheRestIsDimmed)
{
    PhoneScreen::setSize(320, 568);
    QWidget base;
    base.resize(320, 568);
    base.setAutoFillBackground(true);
    QPalette palette = base.palette();
    palette.setColor(QPalette::Window, Qt::white);
    base.setPalette(palette);
    // The picture is green over a white base, so a green pixel proves that the overlay lets the
    // picture through and not just the background.
    auto *picture = new QWidget(&base);
    picture->setGeometry(base.rect());
    picture->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, QColor(0, 200, 0));
    picture->setPalette(palette);
    // Created last, so it lies above the picture; the base widget owns and deletes it.
    new QRView(QRect(0, 0, 320, 568), &base);
    const QImage shot = base.grab().toImage();
    // An exact match, because the window must not tint the picture at all. Outside it, green has
    // to fall from 200 to below 150.
    EXPECT_EQ(shot.pixelColor(160, 230), QColor(0, 200, 0)) << "inside the window";
    const QColor outside = shot.pixelColor(10, 10);
    EXPECT_LT(outside.green(), 150) << "outside the window is darkened";
}

/*
 * Scans codes from camera frames or a chosen picture and acts on the first text found. Decoded
 * texts meet in captureOutput, which stops the session and hands the text through scanFinished to
 * QrScanRoute; follow then opens a screen, sends a staff check or resumes. m_scanning is the
 * shared gate: while it is false, arriving frames still reach the preview but are not decoded. The
 * camera is made when the screen appears and given up when it disappears, and a path that goes on
 * scanning has to call startSession.
 */
#include "shell/me/KIVAVQRCodeScanViewController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QLabel>
#include <QPointer>

#include <utility>

#include "core/net/HttpUtil.h"
#include "core/net/ReplyEnvelope.h"
#include "core/model/RecordMapper.h"
#include "core/model/TableRecords.h"
#include "core/store/TableCondition.h"
#include "core/store/TableStore.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/SoundService.h"
#include "shell/me/MeHud.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ScreenRegistry.h"
#include "core/util/QrPayload.h"
#include "shell/me/QrScanRoute.h"
#include "shell/me/ScanCamera.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr unsigned kPassedSound = 1004;
constexpr unsigned kErrorSound = 1009;
// How long an unreadable code keeps the scanner paused: the time its hint is up.
constexpr int kResumeAfterRejectMs = 2000;
const QString kUnreadableHint = QStringLiteral("无法识别的二维码");
} // namespace

KIVAVQRCodeScanViewController::KIVAVQRCodeScanViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Defined here because the header only forward-declares ScanCamera, and the unique_ptr needs the
// complete type to delete it.
KIVAVQRCodeScanViewController::~KIVAVQRCodeScanViewController() = default;

// Creates the view on first use, so the pointer is valid even before viewDidLoad. Code that must
// not trigger the creation tests m_qrView instead.
QRView *KIVAVQRCodeScanViewController::qrView()
{
    if (!m_qrView) {
        m_qrView = new QRView(QRUtil::screenBounds(), this);
        m_qrView->transparentArea = QSizeF(200, 200);
        m_qrView->delegate = this;
    }
    return m_qrView;
}

void KIVAVQRCodeScanViewController::viewDidLoad()
{
    MeHud::fillBackground(this, Qt::white);
    m_receiveUserId = 0;

    m_preview = new ImageView(this);
    m_preview->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_preview->setBackgroundColor(Qt::black);
    m_noCamera = plainLabel(this, QStringLiteral("未检测到摄像头，可点“相册”识别图片中的二维码"));
    m_noCamera->setAlignment(Qt::AlignCenter);
    m_noCamera->setWordWrap(true);
    m_noCamera->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_noCamera->hide();
    // Comes after the preview and the label are made, because it raises the scan view above both,
    // even if qrView() had created that view earlier.
    configUI();
    updateLayout();

    BarButtonItem album;
    album.title = QStringLiteral("相册");
    album.action = [this] {
        ImagePicker::pick(this, ImagePicker::Source::PhotoLibrary, [this](const QImage &image) { scanImage(image); });
    };
    setRightBarButtonItem(album);
}

void KIVAVQRCodeScanViewController::configUI()
{
    setTitle(QStringLiteral("扫一扫"));
    qrView()->show();
    qrView()->raise();
}

// Centres the scan view by the screen bounds, not by this widget's size: on a 375 by 667 screen
// the centre goes to (187, 333).
void KIVAVQRCodeScanViewController::updateLayout()
{
    const QRect screen = QRUtil::screenBounds();
    QRect frame = qrView()->geometry();
    frame.moveCenter(QPoint(screen.width() / 2, screen.height() / 2));
    qrView()->setGeometry(frame);
    if (m_preview)
        m_preview->setGeometry(0, 0, screen.width(), screen.height() - PhoneScreen::kNavigationBarHeight);
    // windowRect() is relative to the scan view, so it is shifted by that view's position to put
    // the label over the same window in this widget.
    if (m_noCamera)
        m_noCamera->setGeometry(qrView()->windowRect().toRect().translated(qrView()->pos()));
}

void KIVAVQRCodeScanViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad; the test keeps updateLayout from creating the scan
    // view too early through qrView().
    if (m_qrView)
        updateLayout();
}

void KIVAVQRCodeScanViewController::viewWillAppear(bool animated)
{
    // A session that is already running is kept, since defaultConfig would replace its camera.
    if (m_camera && m_scanning)
        return;
    const ImagePicker::CameraAccess access = ImagePicker::cameraAccess();
    if (access == ImagePicker::CameraAccess::Restricted || access == ImagePicker::CameraAccess::Denied) {
        ImagePicker::showCameraDeniedAlert();
        return;
    }
    defaultConfig();
}

// Makes a fresh camera and wires its frames before startSession starts it, so the first frame
// already finds its handler.
void KIVAVQRCodeScanViewController::defaultConfig()
{
    m_camera = ScanCameras::make();
    m_camera->onFrame = [this](const QImage &frame) {
        if (m_preview)
            m_preview->setImage(frame);
        // Decoding is skipped while a code is being handled, though the preview goes on showing
        // whatever frames still come.
        if (m_scanning)
            captureOutput(QrCodeReader::decode(frame, m_types));
    };
    if (m_noCamera)
        m_noCamera->setVisible(!m_camera->isAvailable());
    if (m_qrView)
        m_qrView->raise();
    startSession();
}

void KIVAVQRCodeScanViewController::viewWillDisappear(bool animated)
{
    // Has to run before the camera is moved out below: with m_camera null, stopSession would clear
    // the flag but stop no camera.
    stopSession();
    // The camera may be the caller (a frame led to a push): let it go once control is back
    // in the event loop, never inside its own callback.
    if (m_camera) {
        std::shared_ptr<ScanCamera> retired(std::move(m_camera));
        QTimer::singleShot(0, qApp, [retired] {});
    }
    // Drops a resume still waiting from rejectCode, and zeroes the id so that it is not stopped a
    // second time.
    if (m_resumeTimer)
        stopScreenTimer(std::exchange(m_resumeTimer, 0));
    if (m_qrView)
        m_qrView->stopScanLine();
}

// Opens the gate even when no camera exists, and leaves a running camera alone, so calling it
// repeatedly does no harm to the session.
void KIVAVQRCodeScanViewController::startSession()
{
    m_scanning = true;
    if (m_camera && !m_camera->isRunning())
        m_camera->start();
    if (m_qrView && m_qrView->isVisible())
        m_qrView->startScanLine();
}

void KIVAVQRCodeScanViewController::stopSession()
{
    m_scanning = false;
    if (m_camera)
        m_camera->stop();
}

void KIVAVQRCodeScanViewController::captureOutput(const QStringList &texts)
{
    if (texts.isEmpty() || !m_scanning)
        return;
    // Closes the gate before the text is handled, so a code that stays in view for several frames
    // is acted on once. Handling may open it again, as the ResumeScan route does at once.
    stopSession();
    // Further codes in the same picture are ignored.
    const QString text = texts.first();
    qDebug().noquote() << "scanned:" << text;
    scanFinished(text);
    if (qrUrlBlock)
        qrUrlBlock(text);
}

void KIVAVQRCodeScanViewController::scanImage(const QImage &image)
{
    const QStringList texts = QrCodeReader::decode(image, m_types);
    // Returns before m_scanning is touched, so a picture without a code leaves a live camera
    // session as it was.
    if (texts.isEmpty()) {
        showHint(QStringLiteral("未发现二维码"));
        return;
    }
    // A chosen picture is read even while a reply is awaited or a code was just handled.
    m_scanning = true;
    captureOutput(texts);
}

void KIVAVQRCodeScanViewController::scanPictureFile(const QString &path)
{
    scanImage(QImage(path));
}

// Decodes the payload here just to record the user id; the route is worked out from the raw text.
// A readable payload without a valid "userid" sets the id to 0, while an unreadable one leaves the
// previous id in place.
void KIVAVQRCodeScanViewController::scanFinished(const QString &text)
{
    const std::optional<QString> plain = QrPayload::readPlain(text);
    qDebug().noquote() << "payload:" << plain.value_or(QString());
    if (plain)
        m_receiveUserId = QrPayload::checkedInt(QrPayload::fields(*plain).value(QStringLiteral("userid"))).value_or(0);
    follow(QrScanRoute::forText(text, dActionOpt, lId));
}

void KIVAVQRCodeScanViewController::jumpToNextViewController(const QMap<QString, QString> &payload)
{
    follow(QrScanRoute::forPayload(payload, dActionOpt, lId));
}

// Runs with the session already stopped when it comes from a scan. Routes that push a screen leave
// it stopped, and viewWillAppear starts a new one on return.
void KIVAVQRCodeScanViewController::follow(const QrScanRoute &route)
{
    switch (route.kind) {
    case QrScanRoute::Nothing:
        return;
    case QrScanRoute::Reject:
        return rejectCode();
    case QrScanRoute::ResumeScan:
        return startSession();
    case QrScanRoute::WebPage:
        return openWebPage(route.title, route.url);
    case QrScanRoute::Exhibitor:
        push(ScreenRegistry::make(QStringLiteral("KIVExhibitorDetailViewController"), {{QStringLiteral("ee_id"), route.id},
                                                     {QStringLiteral("enterprise_id"), 0},
                                                     {QStringLiteral("from_user_id"), 0},
                                                     {QStringLiteral("operationFlag"), 1}}));
        return;
    // Looks in the local contacts first. A match opens the contact card with the whole stored
    // record, the first row if several match; otherwise the user card gets just the id.
    case QrScanRoute::PersonCard: {
        const QList<ContactsDetail> rows =
            TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), route.userId), {}, 0, 100);
        if (!rows.isEmpty())
            push(ScreenRegistry::make(QStringLiteral("KIVContactsCardDetailViewController"),
                                 {{QStringLiteral("operationFlag"), 0},
                                  {QStringLiteral("contactsDetail"), RecordMapper::toJson(rows.first()).toVariantMap()}}));
        else
            push(ScreenRegistry::make(QStringLiteral("KIVUserCardDetailViewController"), {{QStringLiteral("operationFlag"), 2}, {QStringLiteral("userId"), route.userId}}));
        return;
    }
    case QrScanRoute::VerifyCheckin:
        return netRequestVerifyCheckin(route.form);
    case QrScanRoute::VerifyTicket:
        return netRequestVerifyExhTicket(route.form);
    }
}

void KIVAVQRCodeScanViewController::rejectCode()
{
    showHint(kUnreadableHint);
    // A second rejection within the two seconds replaces the pending resume, so the pause is
    // counted from the latest hint.
    if (m_resumeTimer)
        stopScreenTimer(m_resumeTimer);
    m_resumeTimer = startScreenTimer(kResumeAfterRejectMs, false, [this] {
        // The timer fires once, so its id is forgotten here and later code does not try to stop
        // it.
        m_resumeTimer = 0;
        if (isAppeared())
            startSession();
    });
}

void KIVAVQRCodeScanViewController::openWebPage(const QString &title, const QString &url)
{
    push(ScreenRegistry::make(QStringLiteral("KIVWebViewController"), {{QStringLiteral("webTitle"), title}, {QStringLiteral("url"), url}}));
}

// Takes over the screen passed in: the navigation controller receives it, or it is deleted when
// there is none, so callers must not use it afterwards.
void KIVAVQRCodeScanViewController::push(ViewController *screen)
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}

void KIVAVQRCodeScanViewController::netRequestVerifyCheckin(const QVariantMap &form)
{
    staffCheck("verifyCheckin", form, QStringLiteral("签到成功"));
}

void KIVAVQRCodeScanViewController::netRequestVerifyExhTicket(const QVariantMap &form)
{
    staffCheck("verifyExhTicket", form, QStringLiteral("验票成功"));
}

// Posts the form and turns the reply into a hint and a sound: the success code shows passedText,
// any other code shows the description from the reply.
void KIVAVQRCodeScanViewController::staffCheck(const char *action, const QVariantMap &form, const QString &passedText)
{
    const HttpUtil::Action *entry = HttpUtil::findAction(QLatin1String(action));
    if (!entry)
        return;
    // The screen may be closed before the reply comes; the guarded pointer is then null and the
    // reply is only logged.
    QPointer<KIVAVQRCodeScanViewController> self(this);
    const QString name = QLatin1String(action);
    // No failure handler: the client's network-error alert is shown and scanning stays
    // stopped until the screen appears again.
    HttpUtil::sharedManager().post(*entry, form, [self, name, passedText](HttpOperation *, const QJsonObject &reply) {
        qDebug().noquote() << name + QStringLiteral(" response code") << replyCode(reply);
        if (!self)
            return;
        if (replyCode(reply) == kReplyCodeSuccess) {
            self->showHint(passedText);
            self->playPassedSound();
        } else {
            self->showHint(replyDesc(reply));
            self->playErrorSound();
        }
        // If another screen is in front by now, scanning is left off and viewWillAppear starts it
        // later.
        if (self->isAppeared())
            self->startSession();
    });
}

void KIVAVQRCodeScanViewController::playPassedSound()
{
    Sounds::service().play(kPassedSound);
}

void KIVAVQRCodeScanViewController::playErrorSound()
{
    Sounds::service().play(kErrorSound);
}

// Type 0 reads QR codes alone and type 1 adds barcodes; a null item or another type keeps the
// current setting. The next decode uses the new value, with no restart needed.
void KIVAVQRCodeScanViewController::scanTypeConfig(QRItem *item)
{
    if (!item)
        return;
    if (item->type == 0)
        m_types = QrCodeReader::Types::QrOnly;
    else if (item->type == 1)
        m_types = QrCodeReader::Types::BarcodesAndQr;
}

void KIVAVQRCodeScanViewController::pop()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

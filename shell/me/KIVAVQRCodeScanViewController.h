#pragma once

#include <QImage>
#include <QMap>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "shell/me/QRView.h"
#include "core/util/QrCodeReader.h"
#include "platform/widgets/ViewController.h"

class ImageView;
class QLabel;
class ScanCamera;
struct QrScanRoute;

// The camera screen "扫一扫": recognises QR codes and acts on the application's payloads
// (exhibitor page, person's card, ticket check, point-card page); in check-in mode every
// person's code checks that person in. Without a camera it reads a picture file instead.
class KIVAVQRCodeScanViewController : public ViewController, public QRViewDelegate
{
public:
    explicit KIVAVQRCodeScanViewController(QWidget *parent = nullptr);
    ~KIVAVQRCodeScanViewController() override;

    // 0: act on the payload's action; 1: check-in mode; other values: payloads do nothing.
    int dActionOpt = 0;
    // The event checked in to ("p.id1") in check-in mode.
    int lId = 0;
    // Gets every scanned text after it was handled.
    std::function<void(const QString &text)> qrUrlBlock;

    int receiveUserId() const { return m_receiveUserId; }
    QRView *qrView();
    ScanCamera *camera() const { return m_camera.get(); }
    // Whether a recognised code is acted on now (the capture session is running).
    bool isScanning() const { return m_scanning; }
    QrCodeReader::Types scanTypes() const { return m_types; }

    // Recognised code texts, as the camera's recogniser reports them.
    void captureOutput(const QStringList &texts);
    // Looks for a code in a picture (a camera frame or a chosen file).
    void scanImage(const QImage &image);
    void scanPictureFile(const QString &path);
    void scanFinished(const QString &text);
    void jumpToNextViewController(const QMap<QString, QString> &payload);
    void netRequestVerifyCheckin(const QVariantMap &form);
    void netRequestVerifyExhTicket(const QVariantMap &form);
    void playPassedSound();
    void playErrorSound();
    void scanTypeConfig(QRItem *item) override;
    void pop();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void configUI();
    void updateLayout();
    void defaultConfig();
    void startSession();
    void stopSession();
    // An unreadable code: a hint, nothing opened; scanning resumes after the hint.
    void rejectCode();
    // Opens, sends or rejects what the scanned code asks for.
    void follow(const QrScanRoute &route);
    void openWebPage(const QString &title, const QString &url);
    void push(ViewController *screen);
    void staffCheck(const char *action, const QVariantMap &form, const QString &passedText);

    std::unique_ptr<ScanCamera> m_camera;
    QRView *m_qrView = nullptr;
    ImageView *m_preview = nullptr;
    QLabel *m_noCamera = nullptr;
    int m_receiveUserId = 0;
    bool m_scanning = false;
    QrCodeReader::Types m_types = QrCodeReader::Types::QrOnly;
    int m_resumeTimer = 0;
};

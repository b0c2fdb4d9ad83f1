/*
 * Draws a QR code with a caption on a centred card, once, while the view loads. The text is built
 * from the public ids, drawn as an image and kept for the accessors, so the fields must be set
 * before loading; later changes to them do not redraw anything.
 */
#include "shell/me/KIVMyQRCodeViewController.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>

#include "core/util/KIVCreateQRCodeUtilBsn.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "shell/me/MeHud.h"
#include "core/util/QrPayload.h"
#include "platform/widgets/PlainLabel.h"

KIVMyQRCodeViewController::KIVMyQRCodeViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVMyQRCodeViewController::viewDidLoad()
{
    const int w = PhoneScreen::width();
    const int h = PhoneScreen::height();
    setTitle(myTitle);
    MeHud::fillBackground(this, QColor(60, 74, 89));

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("qrCard"));
    // On a 375 by 667 screen this gives x 20, y (667 - 375) / 2 - 64 = 82, width 335 and height
    // 435.
    m_card->setGeometry(20, (h - w) / 2 - 64, w - 40, w + 60);
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#qrCard { background: white; border-radius: 10px; }"));
    const int cardWidth = m_card->width();

    m_codeText = QrPayload::codeText(actionId, userId, lId);
    qDebug().noquote() << "QRUrl =" << m_codeText;
    // Asks for the same width the image view gets below, 295 for a card of 335.
    m_codeImage = KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn().colouredCode(m_codeText, cardWidth - 40, 60, 74, 89);

    m_codeView = new ImageView(m_card);
    m_codeView->setGeometry(20, 20, cardWidth - 40, cardWidth - 40);
    m_codeView->setImage(m_codeImage);
    auto *shadow = new QGraphicsDropShadowEffect(m_codeView);
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(2);
    shadow->setColor(QColor(0, 0, 0, 128));
    m_codeView->setGraphicsEffect(shadow);

    m_tip = plainLabel(m_card, tipTitle);
    // Starts at y 335 on a card of that width, 20 below the code's lower edge at 315.
    m_tip->setGeometry(10, cardWidth, cardWidth - 20, 50);
    m_tip->setWordWrap(true);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setStyleSheet(QStringLiteral("color: #555555;"));
}

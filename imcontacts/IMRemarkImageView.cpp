/*
 * Lays out a rounded avatar with a translucent caption strip as its child, and keeps the values
 * the owner passed in beside what the label shows.
 */
#include "imcontacts/IMRemarkImageView.h"

#include <QLabel>

#include "imcontacts/ChatProfileViews.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PlainLabel.h"

IMRemarkImageView::IMRemarkImageView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // The margin b is a sixth of the height. A 72 by 72 frame gives b = 12, an image at (6, 12)
    // sized 60 by 60, and a caption 20 high at y = 40 in the image's own coordinates.
    const double b = frame.height() / 6.0;
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(QRectF(b / 2, b, frame.width() - b, frame.height() - b).toRect());
    m_imageView->setCornerRadius(5);
    const double iw = m_imageView->width();
    const double ih = m_imageView->height();
    m_remarkLabel = plainLabel(m_imageView);
    m_remarkLabel->setGeometry(QRectF(0, ih - ih / 3, iw, ih / 3).toRect());
    m_remarkLabel->setWordWrap(true);
    m_remarkLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_remarkLabel->font();
    font.setPixelSize(10);
    m_remarkLabel->setFont(font);
    m_remarkLabel->setStyleSheet(QStringLiteral("color: white; background: rgba(77, 77, 77, 128);"));
}

void IMRemarkImageView::setRemark(const QString &remark)
{
    m_remark = remark;
    ChatProfileViews::setTextWithUsername(m_remarkLabel, remark);
    // Tests the label rather than the argument, because the label may now hold a nickname instead
    // of the given text.
    m_remarkLabel->setVisible(!m_remarkLabel->text().isEmpty());
}

void IMRemarkImageView::setCaption(const QString &text)
{
    // Leaves m_remark alone, so remark() still returns the last value given to setRemark.
    m_remarkLabel->setText(text);
    m_remarkLabel->setVisible(!text.isEmpty());
}

void IMRemarkImageView::setImage(const QImage &image)
{
    m_image = image;
    m_imageView->setImage(image);
}

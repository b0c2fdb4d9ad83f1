/*
 * Lays out a tappable strip from a fixed frame and turns a press and release inside it into one
 * call of tapped. The child widgets let the mouse through, so the strip itself gets those events.
 */
#include "services/KIVExhibitorCellBtn.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/PlainLabel.h"

// Everything is centred on h / 2: with h = 60 the logo spans 5 to 55, the name 10 to 30 and the
// phone 30 to 50. A later resize moves nothing.
KIVExhibitorCellBtn::KIVExhibitorCellBtn(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();
    m_logoImageView = new ImageView(this);
    m_logoImageView->setGeometry(10, h / 2 - 25, 50, 50);
    m_exhibitorNameLabel = plainLabel(this);
    m_exhibitorNameLabel->setGeometry(70, h / 2 - 20, w - 120, 20);
    m_exhibitorPhoneLabel = plainLabel(this);
    m_exhibitorPhoneLabel->setGeometry(70, h / 2, w - 120, 20);
    m_favBtn = new QPushButton(this);
    m_favBtn->setGeometry(w - 40, h / 2 - 20, 40, 40);
    m_favBtn->setFlat(true);
    m_favBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // Taps on the labels and the empty button belong to the strip.
    for (QWidget *child : {static_cast<QWidget *>(m_logoImageView), static_cast<QWidget *>(m_exhibitorNameLabel),
                           static_cast<QWidget *>(m_exhibitorPhoneLabel), static_cast<QWidget *>(m_favBtn)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KIVExhibitorCellBtn::mousePressEvent(QMouseEvent *event)
{
    // QWidget ignores a press by default; accepting it makes this strip receive the matching
    // release.
    event->accept();
}

void KIVExhibitorCellBtn::mouseReleaseEvent(QMouseEvent *event)
{
    if (tapped && rect().contains(event->position().toPoint()))
        tapped();
}

/*
 * Draws a dimmed pop-up with one centred picture and a close button at the bottom. Both ways out
 * dismiss the pop-up; a tap on the picture, caught by the event filter, also tells the delegate,
 * through the callback handed to the dismissal.
 */
#include "exhibitions/KIVRewardRelationViewController.h"

#include <QEvent>
#include <QPushButton>

#include "core/util/AppConfig.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"

KIVRewardRelationViewController::KIVRewardRelationViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVRewardRelationViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    // The home stays visible behind the dimmed backdrop.
    QPalette p = palette();
    // The alpha comes to 229 of 255, so about a tenth of what lies behind shows through.
    p.setColor(QPalette::Window, QColor(87, 87, 87, int(0.9 * 255)));
    setPalette(p);

    m_picture = new ImageView(this);
    // Half the size is taken off the middle of the screen to centre it: at 320 by 568 the picture
    // starts at 25, 109.
    m_picture->setGeometry(W / 2 - 135, H / 2 - 175, 270, 350);
    m_picture->setContentMode(ImageView::ContentMode::ScaleToFill);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->installEventFilter(this);
    // The two parts are joined as they are, so the slash between them must come from one of them.
    // The path has to be set before the view loads.
    m_picture->setImageWithUrl(AppConfig::baseUrl() + m_picUrlSeg, QImage());
    m_picture->show();

    m_close = new QPushButton(this);
    m_close->setGeometry(W / 2 - 25, H - 50, 50, 50);
    m_close->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("icon_main_close")))));
    m_close->setIconSize(QSize(50, 50));
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #3791ed; }"));
    connect(m_close, &QPushButton::clicked, this, [this] { closeBtnClicked(); });
    m_close->show();
    // On a screen lower than 450 the picture reaches into the bottom 50 points; raised, the button
    // stays on top and can be clicked.
    m_close->raise();
}

bool KIVRewardRelationViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        rewardBtnClicked();
        // Returning true ends the handling here, so the picture itself does not get the release.
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void KIVRewardRelationViewController::closeBtnClicked()
{
    dismissViewController(false);
}

void KIVRewardRelationViewController::rewardBtnClicked()
{
    // Copied to a local so that the callback does not touch this object, which may be gone by
    // then. The delegate itself must live until the callback has run.
    KIVRewardRelationViewControllerDelegate *delegate = m_delegate;
    dismissViewController(false, [delegate] {
        if (delegate)
            delegate->pushToRewardView();
    });
}

/*
 * Builds small composite widgets: a checkable row, a list footer and three image-with-title tiles.
 * The tiles place their children once in the constructor from the given frame, so resizing one
 * later leaves the contents where they were. The footer works as a small state machine, with
 * setState choosing between spinner, text and nothing, and centres its children again on each
 * resize.
 */
#include "ui/SmallViews.h"

#include <QPainter>

#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {
QFont systemFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

void colourLabel(QLabel *label, const QColor &colour)
{
    // name() gives #rrggbb, so an alpha value in the colour is lost here.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
}
} // namespace

KIVCheckTableViewCell::KIVCheckTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    creat();
}

// Creates the mark once; the null test makes further calls harmless to an existing mark.
void KIVCheckTableViewCell::creat()
{
    if (m_checkImageView)
        return;
    // On the cell itself: the mark follows the screen's width, not the cell's.
    m_checkImageView = new ImageView(this);
    // On a 375 wide screen x is 333, and the mark ends at 353, 22 short of the right edge.
    m_checkImageView->setGeometry(PhoneScreen::width() - 42, 12, 20, 20);
    m_checkImageView->show();
}

void KIVCheckTableViewCell::setChecked(bool checked)
{
    // Unchecking sets an empty image rather than hiding the view, so the mark view stays in place
    // and visible.
    m_checkImageView->setImage(checked ? Resources::image(QStringLiteral("icon_checked")) : QImage());
    m_checked = checked;
    m_isChecked = checked;
}

GettingMoreFooterView::GettingMoreFooterView(QWidget *parent)
    : QWidget(parent)
{
    m_activity = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activity->setHidesWhenStopped(true);
    m_activity->hide();
    m_label = plainLabel(this, StringTable::text(QStringLiteral("noMore")));
    m_label->setAlignment(Qt::AlignCenter);
    colourLabel(m_label, QColor(134, 134, 134));
    m_label->hide();
}

// Spinner and text exclude each other: each known state hides what it does not use before showing
// anything. The number is stored first, so state() returns it even when it is unknown.
void GettingMoreFooterView::setState(int state)
{
    m_state = state;
    switch (state) {
    case GettingMoreFooterViewStateInitial:
    case GettingMoreFooterViewStateIdle:
        m_activity->stopAnimating();
        m_activity->hide();
        m_label->hide();
        break;
    case GettingMoreFooterViewStateLoading:
        m_label->hide();
        m_activity->show();
        m_activity->startAnimating();
        break;
    // Both end states show the label and differ in the text looked up.
    case GettingMoreFooterViewStateNoMore:
    case GettingMoreFooterViewStateFailed:
        m_activity->stopAnimating();
        m_activity->hide();
        m_label->setText(StringTable::text(state == GettingMoreFooterViewStateNoMore ? QStringLiteral("noMore")
                                                                                     : QStringLiteral("loadDataFailed")));
        m_label->show();
        break;
    default:
        break; // an unknown state is kept and changes nothing on screen
    }
}

void GettingMoreFooterView::resizeEvent(QResizeEvent *)
{
    m_label->setGeometry(rect());
    // Centres by the spinner's own size: a 20 wide spinner in a 320 wide footer goes to x = 150.
    m_activity->move(width() / 2 - m_activity->width() / 2, height() / 2 - m_activity->height() / 2);
}

KIVImageAndTitleView::KIVImageAndTitleView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_image = new ImageView(this);
    m_image->setGeometry(0, 0, 20, 20);
    m_title = plainLabel(this);
    // The text starts 5 after the icon and stops 5 before the edge: a frame of 100 gives a width
    // of 70, from 25 to 95.
    m_title->setGeometry(25, 0, frame.width() - 30, 20);
    m_title->setFont(systemFont(15));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colourLabel(m_title, QColor(134, 134, 134));
}

KIVGridBtn::KIVGridBtn(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const double w = frame.width();
    m_image = new ImageView(this);
    m_image->setGeometry(QRectF(w / 3, w / 3, w / 3, w / 3).toRect());
    m_title = plainLabel(this);
    // All positions come from the width. At 150 the icon fills 50 to 100 and the title 115 to 145;
    // in a square tile the title fits from a width of 135 upwards.
    m_title->setGeometry(QRectF(0, 2 * w / 3 + 15, w, 30).toRect());
    m_title->setFont(systemFont(18, true));
    m_title->setAlignment(Qt::AlignCenter);
    colourLabel(m_title, Qt::darkGray);
}

void KIVGridBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor border = QColor::fromRgbF(0.8, 0.8, 0.8);
    border.setAlphaF(0.3);
    p.setPen(QPen(border, 0.5));
    // Half the pen's width on each side keeps the thin border wholly inside the widget.
    p.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

KIVImageTitledBtn::KIVImageTitledBtn(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int w = frame.width(), h = frame.height();
    m_image = new ImageView(this);
    // The image leaves 10 free at each side and 20 at the bottom for the title.
    m_image->setGeometry(10, 0, w - 20, h - 20);
    m_title = plainLabel(this);
    m_title->setGeometry(0, h - 20, w, 20);
    m_title->setFont(systemFont(18, true));
    m_title->setAlignment(Qt::AlignCenter);
    colourLabel(m_title, Qt::lightGray);
}

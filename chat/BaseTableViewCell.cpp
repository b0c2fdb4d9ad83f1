/*
 * Lays out an avatar row and recognises a long press on it from raw mouse events. Presses arrive
 * through the filter on the content view or through the cell's own handlers, and both routes feed
 * startHold(), moveHold() and endHold(). These share m_holding, which is true while a press is
 * tracked, and m_pressBegan, which turns true once the timer has reported it. A reported hold ends
 * with its release swallowed in the filter, while a short press runs on to the base class as a
 * tap.
 */
#include "chat/BaseTableViewCell.h"

#include <QLabel>
#include <QMouseEvent>

#include "chat/ChatStyle.h"
#include "chat/ProfileViews.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"

BaseTableViewCell::BaseTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    m_bottomLine = new QWidget(contentView());
    m_bottomLine->setAttribute(Qt::WA_StyledBackground);
    m_bottomLine->setStyleSheet(QStringLiteral("background: rgba(207, 210, 213, 179);"));
    textLabel()->setStyleSheet(QStringLiteral("background: transparent;"));
    textLabel()->setTextFormat(Qt::PlainText);
    setSeparatorHidden(true);
    contentView()->installEventFilter(this);
}

void BaseTableViewCell::setUsername(const QString &username)
{
    m_username = username;
    ProfileViews::setTextWithUsername(textLabel(), username);
    // The image shown now is passed along as the fallback, so a reused row keeps its old avatar
    // when no other is found.
    ProfileViews::imageWithUsername(imageView(), username, imageView()->image());
    layoutSubviews();
}

void BaseTableViewCell::headerLongPress(PressState state)
{
    // Ended and Cancelled are sent here too but change nothing, so the delegate hears of a hold
    // once. Without an index path there is no row to report.
    if (state != PressState::Began)
        return;
    if (m_delegate && m_indexPath)
        m_delegate->cellImageViewLongPressAtIndexPath(*m_indexPath);
}

void BaseTableViewCell::layoutSubviews()
{
    // The base layout must run first, because the label keeps the y, width and height it gives and
    // only its x is replaced.
    TableViewCell::layoutSubviews();
    ImageView *avatar = imageView();
    avatar->setGeometry(10, 4, 42, 42);
    QLabel *text = textLabel();
    text->setFont(ChatStyle::systemFont(16));
    const QRect standard = text->geometry();
    // QRect::right() is left + width - 1, hence the + 1: 10 + 42 - 1 + 1 + 10 puts the name at x =
    // 62.
    text->setGeometry(avatar->geometry().right() + 1 + 10, standard.y(), standard.width(), standard.height());
    const int lineY = contentView()->height() - 1;
    m_bottomLine->setGeometry(0, lineY, PhoneScreen::width(), 1);
    m_bottomLine->raise();
}

bool BaseTableViewCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == contentView()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                startHold(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseMove: moveHold(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()); break;
        case QEvent::MouseButtonRelease: {
            // A hold that was reported is no tap: the table does not get its release.
            const bool reported = m_holding && m_pressBegan;
            // endHold() clears both flags, so whether the hold was reported has to be read before
            // this call.
            endHold();
            if (reported) {
                // The base class does not see this release, so the pressed look is removed here.
                setHighlighted(false);
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return TableViewCell::eventFilter(watched, event);
}

void BaseTableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        startHold(event->globalPosition().toPoint());
    TableViewCell::mousePressEvent(event);
}

void BaseTableViewCell::mouseMoveEvent(QMouseEvent *event)
{
    moveHold(event->globalPosition().toPoint());
    TableViewCell::mouseMoveEvent(event);
}

void BaseTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    endHold();
    TableViewCell::mouseReleaseEvent(event);
}

void BaseTableViewCell::startHold(const QPoint &globalPos)
{
    // The content view sees a press first; the same press then reaching the cell is no new one.
    if (m_holding)
        return;
    m_holding = true;
    m_pressBegan = false;
    m_pressPos = globalPos;
    m_pressTimer.start(kLongPressMs, false, [this] {
        m_pressBegan = true;
        headerLongPress(PressState::Began);
    });
}

void BaseTableViewCell::moveHold(const QPoint &globalPos)
{
    // Distance is the sum of both axes: 6 across and 5 down make 11 and cancel, 5 and 5 do not.
    // Once reported, a hold survives any movement.
    if (!m_holding || m_pressBegan || (globalPos - m_pressPos).manhattanLength() <= kHoldSlop)
        return;
    m_pressTimer.stop();
    // With the hold forgotten, the later release finds nothing to end and passes on normally.
    m_holding = false;
    headerLongPress(PressState::Cancelled);
}

void BaseTableViewCell::endHold()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_pressTimer.stop();
    if (m_pressBegan)
        headerLongPress(PressState::Ended);
    m_pressBegan = false;
}

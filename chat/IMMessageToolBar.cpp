/*
 * Runs the chat's input row and the area under it. The three mode buttons meet in buttonAction,
 * which moves the focus, swaps field and record button and picks a panel. Panels and keyboard
 * notices both end in willShowBottomHeight, which resizes the toolbar from a fixed bottom edge,
 * while text changes go through willShowInputTextViewToHeight, which resizes the row. Both report
 * the new height to the delegate, which may be null. Emoji picks edit the same text field, and
 * presses on the record button pass through eventFilter to the recording overlay and the delegate.
 */
#include "chat/IMMessageToolBar.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTextBoundaryFinder>

#include "chat/IMChatBarMoreView.h"
#include "chat/IMRecordView.h"
#include "chat/XHMessageTextView.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {
constexpr int kButton = 36;
constexpr int kFacePanelHeight = 200;
constexpr int kMorePanelHeight = 80;

QPushButton *makeButton(QWidget *parent, const QString &normal, const QString &selected, int tag)
{
    auto *button = new QPushButton(parent);
    button->setCheckable(true);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("border: none;"));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(Resources::image(normal)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(Resources::image(selected)), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(kButton, kButton));
    // The tag selects the case in buttonAction: 0 voice, 1 emoji, 2 more.
    button->setProperty("tag", tag);
    return button;
}

void setButtonSelected(QPushButton *button, bool selected)
{
    // This property, not Qt's checked state, is what buttonAction reads to decide between
    // switching on and off.
    button->setProperty("selected", selected);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCheckable(false);
}

// The text without its last whole character (a surrogate pair or a combined emoji stays
// whole).
QString withoutLastCharacter(const QString &text)
{
    // For one letter followed by an emoji of two UTF-16 units the last boundary is 1, so only the
    // letter stays. At the start of the text there is no previous boundary and the finder returns
    // -1, which gives an empty string.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    return start < 0 ? QString() : text.left(start);
}
} // namespace

IMMessageToolBar::IMMessageToolBar(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.x(), frame.y(), frame.width(), qMax(frame.height(), kRowHeight));
    m_backgroundImageView = new ImageView(this);
    m_backgroundImageView->setImage(Resources::image(QStringLiteral("messageToolbarBg")));
    m_backgroundImageView->setGeometry(rect());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(palette);
    m_toolbarView = new QWidget(this);
    m_toolbarView->setGeometry(0, 0, width(), kRowHeight);
    // The callback captures this, so the destructor has to remove the observer before the toolbar
    // is gone.
    NotificationCenter::defaultCenter().addObserver(this, keyboardWillChangeFrameNotification(),
                                                    [this](const Notification &n) { keyboardWillChangeFrame(n); });
    setupSubviews();
}

IMMessageToolBar::~IMMessageToolBar()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    m_delegate = nullptr;
    // The overlay may have been given a parent that already deleted it; the QPointer is then null
    // and the delete does nothing.
    delete m_ownedRecordView.data();
}

void IMMessageToolBar::setupSubviews()
{
    const int w = width();
    m_styleChangeButton = makeButton(m_toolbarView, QStringLiteral("chatBar_record"), QStringLiteral("chatBar_keyboard"), 0);
    m_moreButton = makeButton(m_toolbarView, QStringLiteral("chatBar_more"), QStringLiteral("chatBar_keyboard"), 2);
    m_faceButton = makeButton(m_toolbarView, QStringLiteral("chatBar_face"), QStringLiteral("chatBar_keyboard"), 1);
    for (QPushButton *button : {m_styleChangeButton, m_faceButton, m_moreButton}) {
        button->setCheckable(false);
        button->setProperty("selected", false);
        connect(button, &QPushButton::clicked, this, [this, button] { buttonAction(button); });
    }

    m_inputTextView = new XHMessageTextView(m_toolbarView);
    m_inputTextView->setPlaceHolder(StringTable::text(QStringLiteral("message.toolBar.inputPlaceHolder")));
    m_inputTextView->onReturn = [this] { sendCurrentText(); };
    // Starting to type marks all three modes as off, so the next tap on any of the buttons counts
    // as switching its mode on.
    m_inputTextView->onWillBeginEditing = [this] {
        if (m_delegate)
            m_delegate->inputTextViewWillBeginEditing(m_inputTextView);
        for (QPushButton *button : {m_styleChangeButton, m_faceButton, m_moreButton})
            button->setProperty("selected", false);
    };
    m_inputTextView->onDidBeginEditing = [this] {
        if (m_delegate)
            m_delegate->inputTextViewDidBeginEditing(m_inputTextView);
    };
    connect(m_inputTextView, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });

    m_recordButton = new QPushButton(StringTable::text(QStringLiteral("message.toolBar.record.touch")), m_toolbarView);
    m_recordButton->setStyleSheet(QStringLiteral("QPushButton { color: #555; font-size: 15px; background: #f4f4f4; "
                                                 "border: 1px solid #c8c8c8; border-radius: 6px; }"
                                                 "QPushButton:pressed { background: #d8d8d8; }"));
    m_recordButton->hide();
    // Presses and drags are read from raw mouse events, because a click signal says nothing about
    // the pointer leaving the button while held.
    m_recordButton->installEventFilter(this);

    if (!m_moreView) {
        auto *more = new IMChatBarMoreView(QRect(0, kRowHeight, w, kMorePanelHeight), IMChatBarMoreView::GroupChat, this);
        more->hide();
        m_moreView = more;
    }
    m_faceView = new IMFaceView(this);
    m_faceView->setGeometry(0, kRowHeight, w, kFacePanelHeight);
    m_faceView->setStyleSheet(QStringLiteral("background: rgb(240,242,247);"));
    m_faceView->setDelegate(this);
    m_faceView->hide();
    // Created without a parent, so the toolbar's own child cleanup does not reach it; the QPointer
    // below is what the destructor deletes through.
    m_recordView = new IMRecordView(QRect(90, 130, 140, 140));
    m_ownedRecordView = m_recordView;
    m_recordView->hide();

    // Starting point for the height differences in willShowInputTextViewToHeight. The smallest
    // field, 36, plus 5 above and below gives the row's 46.
    m_previousTextViewContentHeight =
        qBound<double>(kMinTextHeight, getTextViewContentH(m_inputTextView), m_maxTextInputViewHeight);
    layoutRow();
}

// The panel's height is left to the caller, and that height is the room willShowBottomView makes
// for it. Null is accepted and leaves the toolbar without a more panel.
void IMMessageToolBar::setMoreView(QWidget *view)
{
    if (m_moreView == view)
        return;
    // An open panel is closed before it is replaced, so the bottom area does not keep room for a
    // widget about to be deleted. The new panel stays hidden until it is asked for.
    if (m_activityButtomView == m_moreView)
        willShowBottomView(nullptr);
    // A panel that has since moved to another parent is no longer the toolbar's to delete.
    if (m_moreView && m_moreView->parent() == this)
        m_moreView->deleteLater();
    m_moreView = view;
    if (view) {
        view->setParent(this);
        view->hide();
    }
}

void IMMessageToolBar::setFrame(const QRect &frame)
{
    setGeometry(frame.x(), frame.y(), frame.width(), qMax(frame.height(), kRowHeight));
}

// Must not go below kMinTextHeight, since it is the upper end of the qBound ranges. The new limit
// takes effect the next time the text is measured.
void IMMessageToolBar::setMaxTextInputViewHeight(double height)
{
    m_maxTextInputViewHeight = qMin<double>(height, kMaxTextHeight);
}

void IMMessageToolBar::resizeEvent(QResizeEvent *)
{
    m_backgroundImageView->setGeometry(rect());
    // Only the width follows the toolbar; the row's height belongs to
    // willShowInputTextViewToHeight, and the rest of the toolbar is the bottom area.
    m_toolbarView->resize(width(), m_toolbarView->height());
    layoutRow();
}

// Buttons hang from the row's bottom edge, so they stay put on screen as the text grows upward. At
// width 320 the field spans 50 to 222, the emoji button starts at 232 and the more button at 276,
// leaving 8 at the right.
void IMMessageToolBar::layoutRow()
{
    const int w = width();
    const int rowH = m_toolbarView->height();
    const int buttonY = rowH - kButton - 5;
    m_styleChangeButton->setGeometry(8, buttonY, kButton, kButton);
    m_faceButton->setGeometry(w - 88, buttonY, kButton, kButton);
    m_moreButton->setGeometry(w - 44, buttonY, kButton, kButton);
    m_inputTextView->setGeometry(50, 5, w - 148, rowH - 10);
    m_recordButton->setGeometry(50, 5, w - 148, kButton);
    // Keeps an open panel directly under a row whose height has changed.
    if (m_activityButtomView)
        m_activityButtomView->move(m_activityButtomView->x(), rowH);
}

void IMMessageToolBar::keyboardWillChangeFrame(const Notification &notification)
{
    const QRect begin = notification.userInfo.value(QStringLiteral("beginFrame")).toRect();
    const QRect end = notification.userInfo.value(QStringLiteral("endFrame")).toRect();
    willShowKeyboardFromFrame(begin, end);
}

// A keyboard that starts at the screen's bottom edge is rising, one that ends there is leaving,
// and anything else is a change of height while it is up.
void IMMessageToolBar::willShowKeyboardFromFrame(const QRect &begin, const QRect &end)
{
    const int screenHeight = PhoneScreen::height();
    if (begin.y() == screenHeight) {
        willShowBottomHeight(end.height());
        // The rising keyboard takes the panel's place. The panel is hidden here directly, because
        // willShowBottomView(nullptr) would also set the height back to 0.
        if (m_activityButtomView) {
            m_activityButtomView->hide();
            m_activityButtomView = nullptr;
        }
    } else if (end.y() == screenHeight) {
        willShowBottomHeight(0);
    } else {
        willShowBottomHeight(end.height());
    }
}

// Makes the toolbar as tall as the row plus the given height without moving its bottom edge. At y
// 400 with a 46 row the bottom is 446, so a panel of 200 gives height 246 and y 200, and a later 0
// restores 46 and 400.
void IMMessageToolBar::willShowBottomHeight(double height)
{
    const int rowH = m_toolbarView->height();
    const int toHeight = rowH + int(height);
    // Already closed, so the delegate is not told. A nonzero height is reported even if it equals
    // the current one.
    if (height == 0 && this->height() == rowH)
        return;
    m_isShowButtomView = height != 0;
    const int bottom = y() + this->height();
    setGeometry(x(), bottom - toHeight, width(), toHeight);
    if (m_delegate)
        m_delegate->didChangeFrameToHeight(toHeight);
}

// Null closes the bottom area. With no panel open null matches the current state and returns at
// once, so a keyboard's room is left for the keyboard's own notice to remove.
void IMMessageToolBar::willShowBottomView(QWidget *view)
{
    if (view == m_activityButtomView)
        return;
    if (view) {
        // Going straight to the new panel's height means that swapping emoji (200) for more (80)
        // resizes once, without closing in between.
        willShowBottomHeight(view->height());
        view->setParent(this);
        view->move(view->x(), m_toolbarView->y() + m_toolbarView->height());
        view->show();
        view->raise();
    } else {
        willShowBottomHeight(0);
    }
    if (m_activityButtomView)
        m_activityButtomView->hide();
    m_activityButtomView = view;
}

// Before the viewport has a width, the field's width from layoutRow stands in: 50 to its left and
// 98 to its right make the 148.
double IMMessageToolBar::getTextViewContentH(XHMessageTextView *textView) const
{
    // A plain-text document measures its height in lines, not points: lay the text out at the
    // field's width and count the lines it wraps into.
    const int viewportWidth = textView->viewport()->width() > 0 ? textView->viewport()->width() : width() - 148;
    return std::ceil(textView->contentHeightForWidth(viewportWidth));
}

// Grows the toolbar and its row by the same amount, so an open panel keeps its room. From 36 to 60
// the difference is 24: the row goes from 46 to 70 and the toolbar's top moves up by 24. Content
// past the limit no longer changes the height.
void IMMessageToolBar::willShowInputTextViewToHeight(double height)
{
    const double target = qBound<double>(kMinTextHeight, height, m_maxTextInputViewHeight);
    if (target == m_previousTextViewContentHeight)
        return;
    const int difference = int(target - m_previousTextViewContentHeight);
    setGeometry(x(), y() - difference, width(), this->height() + difference);
    m_toolbarView->resize(width(), m_toolbarView->height() + difference);
    // Resizing the row does not trigger the toolbar's resizeEvent, so its contents are placed
    // again here.
    layoutRow();
    m_previousTextViewContentHeight = target;
    if (m_delegate)
        m_delegate->didChangeFrameToHeight(this->height());
}

void IMMessageToolBar::textDidChange()
{
    willShowInputTextViewToHeight(getTextViewContentH(m_inputTextView));
}

// Without a delegate the text stays in the field, as there is nobody to take it. Text of spaces
// alone counts as text and is sent.
void IMMessageToolBar::sendCurrentText()
{
    const QString text = m_inputTextView->toPlainText();
    if (text.isEmpty())
        return;
    if (m_delegate) {
        m_delegate->didSendText(text);
        m_inputTextView->clear();
        willShowInputTextViewToHeight(getTextViewContentH(m_inputTextView));
    }
}

void IMMessageToolBar::setVoiceMode(bool voice)
{
    m_recordButton->setVisible(voice);
    m_inputTextView->setVisible(!voice);
}

// Flips the tapped button's state first; each case then works from the new state.
void IMMessageToolBar::buttonAction(QPushButton *button)
{
    auto selected = [](QPushButton *b) { return b->property("selected").toBool(); };
    const auto setSelected = setButtonSelected;
    const bool isSelected = !selected(button);
    setSelected(button, isSelected);
    switch (button->property("tag").toInt()) {
    case 0:
        if (isSelected) {
            setSelected(m_faceButton, false);
            setSelected(m_moreButton, false);
            willShowBottomView(nullptr);
            // Voice mode drops an unsent draft, so the row shrinks to what empty text needs before
            // the fixed-height record button replaces the field.
            m_inputTextView->clear();
            textDidChange();
            m_inputTextView->clearFocus();
            setVoiceMode(true);
            if (m_delegate)
                m_delegate->didStyleChangeToRecord(true);
        } else {
            m_inputTextView->setFocus();
            setVoiceMode(false);
            if (m_delegate)
                m_delegate->didStyleChangeToRecord(false);
        }
        break;
    case 1:
        if (isSelected) {
            setSelected(m_moreButton, false);
            // In voice mode the field is not in use, so only the voice state is cleared. Otherwise
            // focus is dropped before the panel opens: if the keyboard reports its leaving at that
            // moment, its height of 0 comes first and the panel's height stands.
            if (selected(m_styleChangeButton))
                setSelected(m_styleChangeButton, false);
            else
                m_inputTextView->clearFocus();
            willShowBottomView(m_faceView);
            setVoiceMode(false);
        } else if (selected(m_styleChangeButton)) {
            willShowBottomView(nullptr);
        } else {
            // The panel is not closed here; focusing the field calls up the keyboard, whose rise
            // hides the panel in willShowKeyboardFromFrame.
            m_inputTextView->setFocus();
        }
        break;
    case 2:
        if (isSelected) {
            setSelected(m_faceButton, false);
            if (selected(m_styleChangeButton))
                setSelected(m_styleChangeButton, false);
            else
                m_inputTextView->clearFocus();
            // If the more panel was set to null or has been deleted, this closes the bottom area
            // instead.
            willShowBottomView(m_moreView);
            setVoiceMode(false);
        } else {
            setSelected(m_styleChangeButton, false);
            m_inputTextView->setFocus();
        }
        break;
    default:
        break;
    }
}

bool IMMessageToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_recordButton || !m_recordButton->isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_recordInside = true;
        m_recordButton->setText(StringTable::text(QStringLiteral("message.toolBar.record.send")));
        recordButtonTouchDown();
        break;
    case QEvent::MouseMove: {
        // Qt keeps sending moves to the pressed button even when the pointer is outside it, which
        // is what makes leaving detectable.
        const bool inside = m_recordButton->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Only a crossing of the edge is passed on, not every move.
        if (inside != m_recordInside) {
            m_recordInside = inside;
            inside ? recordDragInside() : recordDragOutside();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        m_recordButton->setText(StringTable::text(QStringLiteral("message.toolBar.record.touch")));
        // Decided from the release position itself: inside finishes the recording, outside cancels
        // it.
        const bool inside = m_recordButton->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        inside ? recordButtonTouchUpInside() : recordButtonTouchUpOutside();
        break;
    }
    default:
        break;
    }
    // The event goes on to the button, so its pressed look still works.
    return QWidget::eventFilter(watched, event);
}

void IMMessageToolBar::recordButtonTouchDown()
{
    m_recordView->recordButtonTouchDown();
    if (m_delegate)
        m_delegate->didStartRecordingVoiceAction(m_recordView);
}

void IMMessageToolBar::recordButtonTouchUpInside()
{
    m_recordView->recordButtonTouchUpInside();
    if (m_delegate)
        m_delegate->didFinishRecoingVoiceAction(m_recordView);
    // Comes after the report, so the delegate still finds the overlay under its current parent.
    removeRecordView();
}

void IMMessageToolBar::recordButtonTouchUpOutside()
{
    if (m_delegate)
        m_delegate->didCancelRecordingVoiceAction(m_recordView);
    m_recordView->recordButtonTouchUpOutside();
    removeRecordView();
}

void IMMessageToolBar::removeRecordView()
{
    m_recordView->hide();
    // Detached so that deleting the former parent does not take the overlay along; the next press
    // uses the same object again.
    m_recordView->setParent(nullptr);
}

void IMMessageToolBar::recordDragOutside()
{
    m_recordView->recordButtonDragOutside();
    if (m_delegate)
        m_delegate->didDragOutsideAction(m_recordView);
}

void IMMessageToolBar::recordDragInside()
{
    m_recordView->recordButtonDragInside();
    if (m_delegate)
        m_delegate->didDragInsideAction(m_recordView);
}

// Stops the overlay without any report to the delegate, so the caller has to end the recording
// itself.
void IMMessageToolBar::cancelTouchRecord()
{
    m_recordView->recordButtonTouchUpInside();
    removeRecordView();
}

// The voice button is left alone, so voice mode survives. The argument is ignored and the result
// is always true.
bool IMMessageToolBar::endEditing(bool)
{
    m_inputTextView->clearFocus();
    for (QPushButton *button : {m_faceButton, m_moreButton})
        setButtonSelected(button, false);
    willShowBottomView(nullptr);
    return true;
}

// Edits the end of the text wherever the cursor is. An empty face counts as a delete, and deleting
// from empty text does nothing.
void IMMessageToolBar::selectedFacialView(const QString &face, bool isDelete)
{
    QString text = m_inputTextView->toPlainText();
    if (isDelete || face.isEmpty()) {
        if (text.isEmpty())
            return;
        text = withoutLastCharacter(text);
    } else {
        text += face;
    }
    m_inputTextView->setPlainText(text);
    // setPlainText puts the cursor at the start, so it is moved back behind the last character.
    m_inputTextView->moveCursor(QTextCursor::End);
    textDidChange();
}

void IMMessageToolBar::sendFace()
{
    sendCurrentText();
}

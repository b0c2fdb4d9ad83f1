/*
 * Lets the user type a short comment and sends it with the ids the opener has set. viewDidLoad()
 * builds the widgets the other methods rely on. Each change of the text runs
 * textViewEditChanged(), which enforces the length limit and updates the countdown.
 * rightBBiClicked() locks the submit button through setSending(), posts the form and, once the
 * reply is in, either closes the screen or unlocks the button with the text still in place.
 */
#include "forum/KIVBBSWriteCommentsViewController.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "forum/ForumForms.h"
#include "forum/ForumBarButton.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/PlaceholderTextViews.h"

namespace {
const QColor kCountdownGrey = Qt::lightGray;

} // namespace

KIVBBSWriteCommentsViewController::KIVBBSWriteCommentsViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVBBSWriteCommentsViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    ForumStyle::setUpScreen(this, QStringLiteral("添加评论"), Qt::white);

    QPushButton *cancel = ForumBarButton::make(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { leftBBiClicked(); });
    BarButtonItem left;
    left.customView = cancel;
    setLeftBarButtonItem(left);
    m_rightBBi = ForumBarButton::make(QStringLiteral("提交"));
    connect(m_rightBBi, &QPushButton::clicked, this, [this] { rightBBiClicked(); });
    BarButtonItem right;
    right.customView = m_rightBBi;
    setRightBarButtonItem(right);

    // The countdown starts at the full limit, and the label below takes its first text from this
    // value.
    m_couldTextCharsNum = ForumText::kReplyLimit;
    m_textLabel = ForumStyle::label(this, {10, 224, W - 20, 30}, kCountdownGrey, ForumStyle::systemFont(14));
    m_textLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_textLabel->setText(ForumText::remainingText(m_couldTextCharsNum));

    m_commentTextView = new KIVPlaceHolderTextView(this);
    m_commentTextView->setGeometry(5, 10, W - 10, 150);
    m_commentTextView->setPlaceholder(QStringLiteral("请输入评论内容"));
    m_commentTextView->setFont(ForumStyle::arialFont(15));
    // Pasted formatting is dropped, which fits the plain text that is measured and sent.
    m_commentTextView->setAcceptRichText(false);
    m_commentTextView->show();
    connect(m_commentTextView, &QTextEdit::textChanged, this, [this] { textViewEditChanged(); });

    // The anonymous bar along the bottom; a tap on it puts the keyboard away.
    m_widgetView = new QWidget(this);
    m_widgetView->setGeometry(0, H - 114, W, 50);
    ForumStyle::setBackground(m_widgetView, Qt::white);
    m_widgetView->installEventFilter(this);
    auto *line = new QWidget(m_widgetView);
    line->setGeometry(0, 0, W, 1);
    ForumStyle::setBackground(line, Qt::lightGray);
    ForumStyle::label(m_widgetView, {12, 10, 40, 30}, ForumStyle::kMainText, ForumStyle::systemFont(18, true))
        ->setText(QStringLiteral("匿名"));
    m_switch = new QCheckBox(m_widgetView);
    m_switch->setGeometry(62, 10, 50, 30);
    m_switch->setChecked(false);
    m_widgetView->show();
}

// The text view gets the focus once the screen is showing, so the user can type without tapping it
// first.
void KIVBBSWriteCommentsViewController::viewDidAppear(bool)
{
    m_commentTextView->setFocus();
}

// A tap on the bar only takes the focus away; the event still goes on to the base class.
bool KIVBBSWriteCommentsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widgetView && event->type() == QEvent::MouseButtonRelease) {
        qDebug() << "keyboardHide";
        m_commentTextView->clearFocus();
    }
    return ViewController::eventFilter(watched, event);
}

void KIVBBSWriteCommentsViewController::textViewEditChanged()
{
    // setPlainText() below emits textChanged again while the cut is under way. Without this check
    // the method would re-enter itself.
    if (m_cutting)
        return;
    const QString text = m_commentTextView->toPlainText();
    // Text still being composed by an input method is not part of the document yet, so the
    // cut happens once it is committed.
    if (text.size() > ForumText::kReplyLimit) {
        m_cutting = true;
        m_commentTextView->setPlainText(ForumText::limitReply(text));
        // setPlainText() puts the cursor at the start; moving it to the end lets the user go on
        // typing where the text stops.
        m_commentTextView->moveCursor(QTextCursor::End);
        m_cutting = false;
    }
    m_couldTextCharsNum = ForumText::remainingUnits(text);
    // size() counts UTF-16 units, so an emoji outside the basic plane takes two. With a limit of
    // 100, 99 units leave 1 and the label is grey; 100 leave 0 and it turns red.
    ForumStyle::setTextColour(m_textLabel, ForumText::kReplyLimit - text.size() > 0 ? kCountdownGrey : QColor(Qt::red));
    m_textLabel->setText(ForumText::remainingText(m_couldTextCharsNum));
}

void KIVBBSWriteCommentsViewController::leftBBiClicked()
{
    close();
}

// Only dismisses the screen; a comment already on its way is not cancelled here.
void KIVBBSWriteCommentsViewController::close()
{
    ForumBarButton::dismissModal(this);
}

// Keeps the flag and the button in step. The button exists only after viewDidLoad(), so this can't
// be called earlier.
void KIVBBSWriteCommentsViewController::setSending(bool sending)
{
    m_sending = sending;
    m_rightBBi->setEnabled(!sending);
}

void KIVBBSWriteCommentsViewController::rightBBiClicked()
{
    // A second tap before the reply sends nothing.
    if (m_sending)
        return;
    setSending(true);
    qDebug() << "feedbackBtnClicked";
    const HttpParams params = ForumForms::addReply(m_forumId, m_operationFlag, m_commentsId, m_commentTextView->toPlainText(),
                                                   m_switch->isChecked());
    // The reply may arrive after the user has left. The guarded pointer is then null and both
    // handlers leave the screen alone.
    QPointer<KIVBBSWriteCommentsViewController> self(this);
    HttpUtil::sharedManager().addForumReply(
        params,
        [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            self->setSending(false);
            const int code = replyCode(reply);
            // A refusal by the server shows its reason and keeps the screen open, so the text can
            // be changed and sent again.
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            self->close();
        },
        [self](HttpOperation *, const HttpError &error) {
            // A failed request is only logged, and the button is unlocked for another try.
            qDebug() << "Error:" << error.message;
            if (self)
                self->setSending(false);
        });
}

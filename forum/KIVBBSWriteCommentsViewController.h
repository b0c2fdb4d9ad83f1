/*
 * Declares the comment screen's interface: the opener sets the ids, then shows the screen, and the
 * ids are read when the user submits. The widgets come into being in viewDidLoad(), so their
 * accessors return null before that.
 */
#pragma once

#include "platform/widgets/ViewController.h"

class KIVPlaceHolderTextView;
class QCheckBox;
class QLabel;
class QPushButton;

// The reply writer "添加评论": up to 100 characters to a post (operationFlag 0) or to the
// reply commentsId, optionally anonymous. Shown modally; closes when the reply is taken.
class KIVBBSWriteCommentsViewController : public ViewController
{
public:
    explicit KIVBBSWriteCommentsViewController(QWidget *parent = nullptr);

    int forumId() const { return m_forumId; }
    void setForumId(int id) { m_forumId = id; }
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    int commentsId() const { return m_commentsId; }
    void setCommentsId(int id) { m_commentsId = id; }
    // Kept for the opener; never sent.
    int toUserId() const { return m_toUserId; }
    void setToUserId(int id) { m_toUserId = id; }

    KIVPlaceHolderTextView *commentTextView() const { return m_commentTextView; }
    QLabel *textLabel() const { return m_textLabel; }
    QCheckBox *anonymousSwitch() const { return m_switch; }
    QPushButton *submitButton() const { return m_rightBBi; }
    // What is left of the limit, as last worked out by textViewEditChanged().
    int couldTextCharsNum() const { return m_couldTextCharsNum; }
    bool isSending() const { return m_sending; }

    void leftBBiClicked();
    void rightBBiClicked();
    void textViewEditChanged();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void close();
    // Sets m_sending and enables or disables the submit button to match.
    void setSending(bool sending);

    int m_forumId = 0;
    int m_operationFlag = 0;
    int m_commentsId = 0;
    int m_toUserId = 0;
    int m_couldTextCharsNum = 100;
    // True from the tap on submit until the reply or the failure arrives.
    bool m_sending = false;
    // True only while an overlong text is being replaced, so that the change it causes is ignored.
    bool m_cutting = false;
    KIVPlaceHolderTextView *m_commentTextView = nullptr;
    QLabel *m_textLabel = nullptr;
    QWidget *m_widgetView = nullptr;
    QCheckBox *m_switch = nullptr;
    QPushButton *m_rightBBi = nullptr;
};

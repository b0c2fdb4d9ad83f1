#pragma once

#include <QTimeZone>

#include <functional>

#include "platform/widgets/TableViewCell.h"

class FormattedTextView;
class ImageView;
class QLabel;
class QPushButton;
class TappableTextView;
struct ForumReplyDetail;

// A reply of the own forum lists: the replier's avatar, name and date, an action button
// ("回复" or "删除"), the reply text and the subject line "<owner>: <title>", where the
// owner's name and the rest of the line are two tap targets.
class KIVMyForumReplyTableViewCell : public TableViewCell
{
public:
    explicit KIVMyForumReplyTableViewCell(const QString &reuseIdentifier = {});

    // The row's height for a reply text: the text's height (at most 2000) plus 140.
    static int rowHeight(const QString &cont);
    static int replyTextHeight(const QString &cont);

    // Fills the row; name and avatar are the ones to show (the replier's or the user's own).
    void fill(const ForumReplyDetail &reply, const QString &name, const QString &avatar, const QString &actionTitle,
              const QTimeZone &zone = QTimeZone::systemTimeZone());

    ImageView *avatarView() const { return m_imageView; }
    QPushButton *nameBtn() const { return m_nameBtn; }
    QLabel *dateLabel() const { return m_dateLabel; }
    QPushButton *actionBtn() const { return m_actionBtn; }
    FormattedTextView *replyLabel() const { return m_replyLabel; }
    TappableTextView *subjectLabel() const { return m_subjectLabel; }

    std::function<void()> actionBtnClickedBlock;
    std::function<void()> nameBtnClickedBlock;
    // The owner's name in the subject line, and the rest of the line.
    std::function<void()> ownerClickedBlock;
    std::function<void()> subjectClickedBlock;

private:
    ImageView *m_imageView = nullptr;
    QPushButton *m_nameBtn = nullptr;
    QLabel *m_dateLabel = nullptr;
    QPushButton *m_actionBtn = nullptr;
    FormattedTextView *m_replyLabel = nullptr;
    TappableTextView *m_subjectLabel = nullptr;
};

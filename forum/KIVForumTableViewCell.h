#pragma once

#include <QTimeZone>

#include "platform/widgets/TableViewCell.h"

class QLabel;
class ImageView;
class KIVImageAndTitleView;
struct Forum4List;

// The row of every list of forum posts (110 points): the first picture when there is one,
// the title, author and organisation, the date and the number of replies.
class KIVForumTableViewCell : public TableViewCell
{
public:
    explicit KIVForumTableViewCell(const QString &reuseIdentifier = {});

    // Fills the row from a post, clearing whatever an earlier post left.
    void fillWithForum(const Forum4List &forum, const QTimeZone &zone = QTimeZone::systemTimeZone());

    ImageView *imageView() const { return m_imageView; }
    int flag() const { return m_flag; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    KIVImageAndTitleView *imageAndTitleView01() const { return m_dateView; }
    KIVImageAndTitleView *imageAndTitleView() const { return m_replyView; }

private:
    ImageView *m_imageView = nullptr;
    int m_flag = 0;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    KIVImageAndTitleView *m_dateView = nullptr;
    KIVImageAndTitleView *m_replyView = nullptr;
};

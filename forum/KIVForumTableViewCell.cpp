/*
 * Builds the fixed parts of a forum post row once in the constructor and refills them for each
 * post in fillWithForum. Filling first empties the title, subtitle and picture, then decides
 * whether the post has a usable picture address and moves the two text labels to suit. The date
 * and reply views keep the frames they got at construction, so only their text changes.
 */
#include "forum/KIVForumTableViewCell.h"

#include <QLabel>

#include "core/model/ForumRecords.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/SmallViews.h"

namespace {
constexpr int kMargin = 12;
// Picture width 70 plus a 12 point gap: the picture spans 12 to 82 and the shifted text starts at
// 94.
constexpr int kPictureShift = 82;

KIVImageAndTitleView *iconAndText(QWidget *parent, const QRect &frame, const QString &icon)
{
    auto *view = new KIVImageAndTitleView(frame, parent);
    view->opImageView()->setImage(ForumStyle::image(icon));
    // Plain text stops Qt from detecting markup and rendering the string as rich text.
    view->titleLabel()->setTextFormat(Qt::PlainText);
    view->titleLabel()->setFont(ForumStyle::systemFont(12));
    ForumStyle::setTextColour(view->titleLabel(), ForumStyle::kSecondaryText);
    view->show();
    return view;
}
} // namespace

KIVForumTableViewCell::KIVForumTableViewCell(const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    const int W = PhoneScreen::width();
    resize(W, 110);
    QWidget *content = contentView();
    content->setGeometry(rect());
    m_imageView = new ImageView(content);
    m_imageView->setGeometry(kMargin, 5, 70, 70);
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->show();
    m_titleLabel = ForumStyle::label(content, {kMargin, 5, W - 102, 40}, ForumStyle::kMainText, ForumStyle::systemFont(16), 2);
    m_subtitleLabel = ForumStyle::label(content, {kMargin, 50, W - 102, 20}, ForumStyle::kSecondaryText, ForumStyle::systemFont(12));
    m_dateView = iconAndText(content, {kMargin, 80, W - 102, 20}, QStringLiteral("time"));
    m_replyView = iconAndText(content, {W - 62, 80, 52, 20}, QStringLiteral("icon_forum_reply"));
}

void KIVForumTableViewCell::fillWithForum(const Forum4List &forum, const QTimeZone &zone)
{
    const int W = PhoneScreen::width();
    m_titleLabel->clear();
    m_subtitleLabel->clear();
    // A recycled cell may still hold the previous post's picture, so it is dropped before the new
    // address is looked at.
    m_imageView->setImage(QImage());

    const QString url = ForumText::pictureUrl(forum.pic);
    // The flag follows the address that pictureUrl returns, not the raw field, so a post whose
    // field yields no address is laid out without a picture.
    m_flag = url.isEmpty() ? 0 : 1;
    if (m_flag)
        m_imageView->setImageWithUrl(url, ForumStyle::image(QStringLiteral("icon_image_default")));
    m_imageView->setVisible(m_flag == 1);

    // With a picture the text column starts right of it and keeps the right margin.
    const int x = m_flag ? kMargin + kPictureShift : kMargin;
    // On a 320 point screen, a row with a picture gets x = 94 and width 320 - 94 - 12 = 214,
    // ending at 308. Without one it gets x = 12 and width 218. Both values are set on every fill,
    // since a recycled cell may have the other layout.
    const int width = m_flag ? W - x - kMargin : W - 102;
    m_titleLabel->setGeometry(x, m_titleLabel->y(), width, m_titleLabel->height());
    m_subtitleLabel->setGeometry(x, m_subtitleLabel->y(), width, m_subtitleLabel->height());

    m_titleLabel->setText(forum.title);
    m_dateView->titleLabel()->setText(ForumText::listDate(forum.createtime, zone));
    m_subtitleLabel->setText(ForumText::authorLine(forum.creator, forum.org));
    m_replyView->titleLabel()->setText(QString::number(forum.reply));
}

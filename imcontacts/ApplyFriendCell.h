#pragma once

#include <optional>

#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"

class ImageView;
class QLabel;
class QPushButton;

// Told when a row's accept or reject button is tapped.
class ApplyFriendCellDelegate
{
public:
    virtual ~ApplyFriendCellDelegate() = default;
    virtual void applyCellAddFriendAtIndexPath(const IndexPath &indexPath) = 0;
    virtual void applyCellRefuseFriendAtIndexPath(const IndexPath &indexPath) = 0;
};

// One waiting application: avatar, name, the applicant's message and the accept and
// reject buttons.
class ApplyFriendCell : public TableViewCell
{
public:
    static constexpr const char *kReuseIdentifier = "ApplyFriendCell";

    explicit ApplyFriendCell(QWidget *parent = nullptr);

    // 60, or the message's height in a 140-wide box plus 40 when that is above 20.
    static double heightWithContent(const QString &message);

    void setDelegate(ApplyFriendCellDelegate *delegate) { m_delegate = delegate; }
    void setIndexPath(const IndexPath &indexPath) { m_indexPath = indexPath; }
    void setTitle(const QString &title);
    void setMessage(const QString &message);

    ImageView *headerImageView() const { return m_header; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *contentLabel() const { return m_content; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *refuseButton() const { return m_refuse; }

    void addFriend();
    void refuseFriend();

protected:
    void layoutSubviews() override;

private:
    ApplyFriendCellDelegate *m_delegate = nullptr;
    std::optional<IndexPath> m_indexPath;
    ImageView *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_content = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_refuse = nullptr;
    QWidget *m_bottomLine = nullptr;
};

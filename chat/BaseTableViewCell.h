#pragma once

#include <optional>

#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/TimerSource.h"

// Told of a long press on a list cell.
class BaseTableCellDelegate
{
public:
    virtual ~BaseTableCellDelegate() = default;
    virtual void cellImageViewLongPressAtIndexPath(const IndexPath &indexPath) = 0;
};

// The avatar-and-name row of the IM lists: a 42-point avatar, the name beside it, a thin
// line along the bottom, and a long press reported to a delegate.
class BaseTableViewCell : public TableViewCell
{
public:
    enum class PressState { Began, Changed, Ended, Cancelled };
    static constexpr int kLongPressMs = 500;
    // A hold that moves further than this is a drag, not a long press.
    static constexpr int kHoldSlop = 10;

    explicit BaseTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                               QWidget *parent = nullptr);

    void setDelegate(BaseTableCellDelegate *delegate) { m_delegate = delegate; }
    void setIndexPath(const IndexPath &indexPath) { m_indexPath = indexPath; }
    std::optional<IndexPath> indexPath() const { return m_indexPath; }
    QWidget *bottomLineView() const { return m_bottomLine; }

    // The name shown is the cached nickname, else the name; the avatar is the cached
    // profile's, over the image the view holds now (the default avatar when none).
    void setUsername(const QString &username);
    QString username() const { return m_username; }

    // The long-press recognizer's action: acts only when the press has just begun.
    void headerLongPress(PressState state);

protected:
    void layoutSubviews() override;
    // A table takes the presses of its cells for taps and swipes; the hold is watched on
    // the way, on the content view. A reported hold keeps its release from the table, so
    // it does not select the row as well.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BaseTableCellDelegate *m_delegate = nullptr;
    std::optional<IndexPath> m_indexPath;
    QWidget *m_bottomLine = nullptr;
    QString m_username;
    void startHold(const QPoint &globalPos);
    void moveHold(const QPoint &globalPos);
    void endHold();

    ScopedTimer m_pressTimer;
    bool m_holding = false;
    bool m_pressBegan = false;
    QPoint m_pressPos;
};

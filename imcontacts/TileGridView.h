#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

#include "platform/widgets/TimerSource.h"

class ContactView;
class TableView;
class TableViewCell;

// The grid of 60-point member tiles of the group, ban-list and chat-room screens. Rows
// always keep one slot more than the tiles (for the add button). A press reports a tap on
// the tile under it, or a long press once 0.5 s have passed while it is down.
class TileGridView : public QWidget
{
public:
    static constexpr int kTile = 60;
    static constexpr int kLongPressMs = 500;

    explicit TileGridView(QWidget *parent = nullptr);

    // Tiles a row for a screen width: the whole number of 60-point tiles in width − 20.
    static int columnsFor(int screenWidth);
    // ceil((count + 1) / columns).
    static int rowsFor(int count, int columns);
    static QRect tileRect(int slot, int columns);
    // The add button's place in a slot: 50 by 50, 5 in and 10 down.
    static QRect addButtonRect(int slot, int columns);

    // The grid row of a table: a reused "GridCell" without highlight or separator holding
    // one grid; the cell is handed back through `cell`.
    static TileGridView *dequeueInCell(TableView *table, TableViewCell **cell);

    // Removes every tile and the extra views; lays the grid out at (10, 20) for count tiles.
    void reset(int count, int columns, int width);
    ContactView *addTile(int slot);
    QList<ContactView *> tiles() const { return m_tiles; }
    int columns() const { return m_columns; }
    ContactView *tileAt(const QPoint &point) const;

    bool longPressEnabled = false;
    std::function<void(ContactView *tile)> onTap;
    std::function<void(const QPoint &point)> onLongPress;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<ContactView *> m_tiles;
    int m_columns = 5;
    ScopedTimer m_pressTimer;
    bool m_longPressed = false;
};

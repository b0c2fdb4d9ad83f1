/*
 * Lays out square tiles in rows and turns mouse presses on them into taps or long presses. A table
 * row gets its grid from dequeueInCell, then calls reset, which fixes the column count and the
 * size, and then addTile, which places each tile by that column count. A press starts a timer, and
 * the release stops it and reports a tap unless the long press has already fired.
 */
#include "imcontacts/TileGridView.h"

#include <QMouseEvent>

#include "imcontacts/ContactView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/TableView.h"

TileGridView::TileGridView(QWidget *parent)
    : QWidget(parent)
{
}

int TileGridView::columnsFor(int screenWidth)
{
    // A width of 320 gives (320 - 20) / 60 = 5 columns; a width below 80 would give 0 and is
    // raised to 1.
    return qMax(1, (screenWidth - 20) / kTile);
}

int TileGridView::rowsFor(int count, int columns)
{
    columns = qMax(1, columns);
    // Adding columns - 1 rounds the division up: 5 tiles in 5 columns give (5 + 1 + 4) / 5 = 2
    // rows, and no tiles still give 1.
    return (qMax(0, count) + 1 + columns - 1) / columns;
}

QRect TileGridView::tileRect(int slot, int columns)
{
    columns = qMax(1, columns);
    return {(slot % columns) * kTile, (slot / columns) * kTile, kTile, kTile};
}

QRect TileGridView::addButtonRect(int slot, int columns)
{
    const QRect tile = tileRect(slot, columns);
    return {tile.x() + 5, tile.y() + 10, 50, 50};
}

void TileGridView::reset(int count, int columns, int width)
{
    // Only direct children are listed, since deleting a tile also deletes its own children and a
    // recursive list would then hold dangling pointers.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    m_tiles.clear();
    m_columns = qMax(1, columns);
    // A table not laid out yet is as wide as the screen.
    if (width <= 20)
        width = PhoneScreen::width();
    setGeometry(10, 20, width - 20, rowsFor(count, m_columns) * kTile);
}

ContactView *TileGridView::addTile(int slot)
{
    auto *tile = new ContactView(tileRect(slot, m_columns), this);
    tile->setIndex(slot);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    tile->show();
    m_tiles.append(tile);
    return tile;
}

ContactView *TileGridView::tileAt(const QPoint &point) const
{
    for (ContactView *tile : m_tiles) {
        if (tile->geometry().contains(point))
            return tile;
    }
    return nullptr;
}

void TileGridView::mousePressEvent(QMouseEvent *event)
{
    m_longPressed = false;
    const QPoint point = event->position().toPoint();
    if (longPressEnabled) {
        m_pressTimer.start(kLongPressMs, false, [this, point] {
            m_longPressed = true;
            if (onLongPress)
                onLongPress(point);
        });
    }
    QWidget::mousePressEvent(event);
}

void TileGridView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressTimer.stop();
    if (m_longPressed) {
        // The long press took this touch: its release is no tap for the screen behind.
        m_longPressed = false;
        event->accept();
        return;
    }
    if (onTap) {
        if (ContactView *tile = tileAt(event->position().toPoint()))
            onTap(tile);
    }
    QWidget::mouseReleaseEvent(event);
}

TileGridView *TileGridView::dequeueInCell(TableView *table, TableViewCell **cell)
{
    TableViewCell *found = table->dequeueReusableCell(QStringLiteral("GridCell"));
    if (!found) {
        found = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("GridCell"));
        found->setSelectionStyle(TableViewCell::SelectionStyle::None);
        found->setSeparatorHidden(true);
        // The content view owns the grid, so a reused cell brings back its old tiles until reset
        // removes them.
        new TileGridView(found->contentView());
    }
    *cell = found;
    return found->contentView()->findChild<TileGridView *>();
}

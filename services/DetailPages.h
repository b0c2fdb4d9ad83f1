#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QTimeZone>

class TableViewCell;
class ViewController;

// The back-end pages a list opens in the in-app browser, and the times its rows show.
namespace DetailPages {
// The application endpoint (the base address followed by "app"), "/<page>?p.id=" and the id:
// "<base>app/getExhibitionForum?p.id=12".
QString appPageUrl(const QString &page, int id);
// Pushes the in-app browser titled "详情" on the address.
void open(ViewController *from, const QString &url);

// "yyyy/MM/dd HH:mm - yyyy/MM/dd HH:mm" of an event's start and end in milliseconds.
QString eventTimeText(qint64 startMs, qint64 endMs, const QTimeZone &zone = QTimeZone::systemTimeZone());

// One plain-text label of a list row.
struct RowLabel
{
    QRect frame;
    QFont font;
    QColor colour;
    QString text;
    bool wraps = false;
};
// A row of these lists: its content emptied, then a title and a time label, and the
// disclosure indicator.
void fillRow(TableViewCell *cell, const RowLabel &title, const RowLabel &time);
} // namespace DetailPages

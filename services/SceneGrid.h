#pragma once

#include <QJsonArray>
#include <QList>
#include <QRect>
#include <QString>

// The function grid of an exhibition's hub: which entries the back end's "btns" give, in
// which cells, and how high their panel is.
namespace SceneGrid {
enum Id { Brief = 1, Invest = 2, Exhibitors = 3, Route = 4, Layout = 5, Events = 6, News = 7, Notices = 8 };

struct Entry
{
    int id = 0;
    QString title;
    QString icon;
};

// The entries of the ids in order; ids outside 1 ... 8 (or not numbers) take no place.
QList<Entry> entries(const QJsonArray &btns);
// Entry k of four to a row on a width W: (column × W / 4, row × W / 4, W / 4, W / 4).
QRect cellFrame(int k, int W);
// ceil(n / 4) rows of W / 4 and 20 more; an empty grid keeps one row's height.
int panelHeight(int count, int W);
} // namespace SceneGrid

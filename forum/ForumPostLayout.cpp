/*
 * Computes a post row's rectangles, shifting those below the title by its extra height.
 */
#include "forum/ForumPostLayout.h"

#include <algorithm>

ForumPostLayout ForumPostLayout::make(int w, int h, int h2, int pictures, int titleHeight)
{
    ForumPostLayout l;
    const int t = std::max(40, titleHeight);
    const int down = t - 40;
    const int n = std::max(0, pictures);
    // Rounds up to whole rows: 4 pictures give (4 + 2) / 3 = 2, none give 0.
    l.pictureRows = (n + 2) / 3;
    const int r = l.pictureRows;
    l.title = {12, 5, w - 24, t};
    l.date = {12, 50 + down, w - 124, 20};
    l.author = {w - 120, 45 + down, 100, 30};
    l.content = {12, 75 + down, w - 24, h};
    // Tall enough for every thumbnail row (80 points high, 90 apart).
    l.wall = {0, h + 70 + down, w, std::max(100 * r - 40, 90 * r)};
    // Picture 4 lands in column 1 of row 1: x = 12 + 100 = 112, y = 10 + 90 = 100.
    for (int i = 0; i < n; ++i)
        l.thumbnails << QRect(12 + 100 * (i % 3), 10 + 90 * (i / 3), 90, 80);
    const int y0 = h + 80 + 100 * r + down;
    l.looks = {12, y0, 88, 20};
    l.replies = {130, y0, 88, 20};
    l.likes = {w - 100, y0, 88, 20};
    l.rowHeight = h2 + 140 + 100 * r + down;
    return l;
}

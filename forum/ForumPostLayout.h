#pragma once

#include <QList>
#include <QRect>

// Where the parts of a post's row go, from the screen width w, the content's height h as
// drawn, its height h2 as the row is sized and the number of pictures (three to a row). A title
// taller than its first 40 points pushes everything below it down.
struct ForumPostLayout
{
    QRect title;
    QRect date;
    QRect author;
    QRect content;
    QRect wall;
    QList<QRect> thumbnails; // inside the wall
    QRect looks;
    QRect replies;
    QRect likes;
    int pictureRows = 0;
    int rowHeight = 0;

    static ForumPostLayout make(int w, int h, int h2, int pictures, int titleHeight = 40);
};

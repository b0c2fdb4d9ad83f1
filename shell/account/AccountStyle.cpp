/*
 * Gives widgets a background through their palette and builds scroll views of a fixed content
 * height.
 */
#include "shell/account/AccountStyle.h"

#include <QScrollArea>
#include <QWidget>

void AccountStyle::fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without it Qt does not paint the palette's Window colour on a child widget.
    widget->setAutoFillBackground(true);
}

QScrollArea *AccountStyle::makeScrollView(QWidget *parent, int width, int height, int contentHeight, const QColor &colour)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setGeometry(0, 0, width, height);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Phone scroll indicators overlay the content; a bar here would narrow it.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->resize(width, contentHeight);
    fillBackground(content, colour);
    // The scroll area takes ownership of the content and, not being resizable by default, keeps
    // the size set above.
    scroll->setWidget(content);
    fillBackground(scroll, colour);
    return scroll;
}

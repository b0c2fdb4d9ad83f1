/*
 * Builds the widgets that detail pages put into their rows by hand. clear empties a cell so that
 * label and picture can fill it again, and carousel ties its paging to a timer of the page. Labels
 * and pictures are shown at once, while the carousel is handed back hidden.
 */
#include "exhibitions/DetailCells.h"

#include <QLabel>
#include <QPointer>

#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/ViewController.h"
#include "platform/widgets/PlainLabel.h"

void DetailCells::clear(TableViewCell *cell)
{
    // Direct children only: deleting a child also deletes its descendants, so a recursive list
    // would hold dangling pointers.
    const QList<QWidget *> children = cell->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        delete child;
}

QLabel *DetailCells::label(QWidget *parent, const QRect &frame, const QFont &font, const QColor &colour,
                           const QString &text, int lines)
{
    auto *label = new ElidedLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setLineCount(lines);
    label->setText(text);
    // A child added to a parent that is already visible stays hidden until it is shown.
    label->show();
    return label;
}

ImageView *DetailCells::picture(QWidget *parent, const QRect &frame, const QString &name)
{
    auto *view = new ImageView(parent);
    view->setGeometry(frame);
    view->setImage(ExhibitionStyle::image(name));
    view->show();
    return view;
}

PictureCarousel *DetailCells::carousel(ViewController *page, const QSize &size, int intervalMs)
{
    auto *carousel = new PictureCarousel(page);
    carousel->resize(size);
    carousel->hide();
    // The timer may outlive the carousel; the guard turns null when the carousel is deleted, and
    // the tick then does nothing.
    QPointer<PictureCarousel> guard(carousel);
    page->startScreenTimer(intervalMs, true, [guard] {
        if (guard)
            guard->runTimePage();
    });
    return carousel;
}

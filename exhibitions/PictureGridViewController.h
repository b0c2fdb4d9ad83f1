#pragma once

#include <QStringList>

#include "platform/widgets/ViewController.h"

class PhotoBroswerVC;
class PhotoCotentView;
class QScrollArea;

// A white page of picture thumbnails, three to a row, that scrolls when the rows do not fit,
// so every thumbnail can be reached. A tap opens the photo browser at that picture, zooming
// out of its thumbnail; the pictures are captioned "标题<n>" and "图片描述<n>" from 1.
class PictureGridViewController : public ViewController
{
public:
    explicit PictureGridViewController(QWidget *parent = nullptr);

    PhotoCotentView *contentView() const { return m_contentView; }
    QScrollArea *scrollView() const { return m_scrollView; }
    const QStringList &guidePicsArray() const { return m_guidePicsArray; }
    // Whether the grid is on the page (it is added once the pictures are known).
    bool isGridShown() const;

    // The browser shown (it lives in the window), or null when nothing could be shown.
    PhotoBroswerVC *networkImageShow(unsigned index);

protected:
    // Builds the (hidden) grid under the title; subclasses call it as their view loads.
    void buildGrid(const QString &title);
    // Fills the grid with the addresses and puts it on the page.
    void showPictures(const QStringList &addresses);

private:
    PhotoCotentView *m_contentView = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QStringList m_guidePicsArray;
};

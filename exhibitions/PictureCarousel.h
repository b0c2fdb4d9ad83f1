#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class ImageView;

// The dots under a carousel: the current one red, the others white at 30 %.
class PageDots : public QWidget
{
public:
    explicit PageDots(QWidget *parent = nullptr);
    void setNumberOfPages(int count);
    int numberOfPages() const { return m_count; }
    // Pinned to 0 .. count - 1.
    void setCurrentPage(int page);
    int currentPage() const { return m_current; }
    // A tap beside the dots moves one page towards it and calls this.
    std::function<void()> valueChanged;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_count = 0;
    int m_current = 0;
};

// A looping picture carousel: n pictures side by side between a copy of the last (first)
// and a copy of the first (last), opening on the first real one. The page that hosts it
// drives the automatic advance with its own timer through runTimePage().
class PictureCarousel : public QWidget
{
public:
    explicit PictureCarousel(QWidget *parent = nullptr);

    // Rebuilds the pictures; no pictures leaves the carousel empty, without dots.
    void setPictures(const QStringList &urls, const QImage &placeholder);
    int pictureCount() const { return int(m_urls.size()); }
    QStringList pictureUrls() const { return m_urls; }
    // Every image view in the strip, copies included, left to right.
    QList<ImageView *> imageViews() const { return m_views; }
    PageDots *pageControl() const { return m_dots; }

    // Horizontal position of the strip, as a scroll view's content offset.
    int contentOffset() const { return m_offset; }
    void setContentOffset(int x);
    int pageWidth() const { return width(); }

    // The timer's action: the next picture, after the last the first, without animation.
    void runTimePage();
    // Shows the picture the dots select.
    void turnPage();
    // A swipe by whole pages (negative: backwards), as a finger would end it.
    void swipe(int pages);
    // Taps the real picture at the index, as a finger would.
    void tapPicture(int index);

    // Called with the index of a tapped real picture.
    std::function<void(int index)> onTap;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void scrolled();
    void endDecelerating();
    // Slides to a strip page, then jumps off a copy onto the picture it copies.
    void settleOn(int page);
    void layoutStrip();
    ImageView *makeView(const QString &url, const QImage &placeholder);

    QWidget *m_strip = nullptr;
    PageDots *m_dots = nullptr;
    QStringList m_urls;
    QList<ImageView *> m_views;
    int m_offset = 0;
    int m_pressX = -1;
    int m_pressOffset = 0;
    bool m_dragging = false;
};

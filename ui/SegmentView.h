#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>

class ScrollPageView;
class QAbstractButton;

// A row of equal-width titles with an underline under the selected one.
class SegmentView : public QWidget
{
public:
    explicit SegmentView(QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    QStringList titles() const { return m_titles; }
    void setTitleColor(const QColor &colour);
    void setHighlightColor(const QColor &colour);
    void setSelectedIndex(qint64 index);
    qint64 selectedIndex() const { return m_selectedIndex; }
    void setSegmentChanged(std::function<void(qint64)> block) { m_segmentChanged = std::move(block); }
    void setPageView(ScrollPageView *pageView);
    ScrollPageView *pageView() const { return m_pageView; }

    // Button i carries tag 10 + i.
    QAbstractButton *buttonWithTag(int tag) const;
    void btnClick(QAbstractButton *button);
    double buttonWidth() const { return m_buttonWidth; }
    QRectF buttonFrame(int index) const;
    QRectF underlineFrame() const;
    QWidget *underline() const { return m_underline; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeUnderline(double x);

    QStringList m_titles;
    qint64 m_selectedIndex = 0;
    QPointer<ScrollPageView> m_pageView;
    QColor m_titleColor = Qt::black;
    QColor m_highlightColor = QColor::fromRgbF(0, 0.5, 0.9);
    std::function<void(qint64)> m_segmentChanged;
    float m_buttonWidth = 0;
    QList<QAbstractButton *> m_buttons;
    QWidget *m_underline = nullptr;
    double m_underlineX = 0;
};

// One full-width page per title, paged sideways; tells its segment bar where the user went.
class ScrollPageView : public QScrollArea
{
public:
    explicit ScrollPageView(QWidget *parent = nullptr);

    void setPages(const QList<QWidget *> &pages);
    QList<QWidget *> pages() const { return m_pages; }
    void setCurrentPage(qint64 page);
    qint64 currentPage() const { return m_currentPage; }
    void setSegment(SegmentView *segment) { m_segment = segment; }
    SegmentView *segment() const { return m_segment; }

    double contentOffsetX() const;
    void setContentOffsetX(double x, bool animated);
    // What the end of a user's swipe does: take the page from the offset and tell the bar.
    void scrollViewDidEndDecelerating();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_pages;
    qint64 m_currentPage = 0;
    QPointer<SegmentView> m_segment;
    QWidget *m_content = nullptr;
    std::optional<QPointF> m_press;
    double m_pressOffset = 0;
};

// A header holding a paging scroll view 0.45 of the screen's width high.
class KIVCustomHeaderView : public QWidget
{
public:
    explicit KIVCustomHeaderView(QWidget *parent = nullptr);
    QScrollArea *scrollView() const { return m_scrollView; }

private:
    QScrollArea *m_scrollView = nullptr;
};

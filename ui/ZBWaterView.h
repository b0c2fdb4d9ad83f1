/*
 * Declares a scrolling multi-column view that pulls its content from a data source and reports
 * events to an optional delegate. Setting either one loads nothing; reloadData has to follow. It
 * asks for the layout values, the count and all heights, while cells are requested only as they
 * come into view.
 */
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QScrollArea>

class ZBWaterView;
class ZBFlowView;

struct CustomWaterInfo
{
    double topMargin = 0;
    // Not part of the content height: it sets how early more data is requested and how far the
    // footer sits above the end.
    double bottomMargin = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    double horizonPadding = 0;
    // Added below each item, the last one of a column included.
    double veticalPadding = 0;
    // Zero or less lays out no items, and their number is not even asked for.
    int numOfColumn = 1;
};

class ZBWaterViewDatasource
{
public:
    virtual ~ZBWaterViewDatasource() = default;
    virtual int numberOfFlowViewInWaterView(ZBWaterView *) = 0;
    virtual CustomWaterInfo infoOfWaterView(ZBWaterView *) = 0;
    // A dequeued or new cell; the waterfall owns it.
    virtual ZBFlowView *flowViewAtIndex(ZBWaterView *, int index) = 0;
    virtual double heightOfFlowViewAtIndex(ZBWaterView *, int index) = 0;
};

class ZBWaterViewDelegate
{
public:
    virtual ~ZBWaterViewDelegate() = default;
    virtual void needLoadMoreByWaterView(ZBWaterView *) {}
    virtual void phoneWaterViewDidScroll(ZBWaterView *) {}
    virtual void didSelectAtIndex(ZBWaterView *, qint64 index) {}
};

// One cell of the waterfall; a tap anywhere on it reports its index.
class ZBFlowView : public QWidget
{
public:
    explicit ZBFlowView(QWidget *parent = nullptr);
    // The view never writes this, so the data source must set it on each cell it returns, reused
    // ones too; taps report it.
    qint64 index = 0;
    // Left empty, the cell is deleted on leaving the screen instead of being pooled.
    QString reuseIdentifier;
    // Overwritten by the view each time the cell is placed.
    std::function<void(ZBFlowView *)> pressed;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// Items of one width in columns, each going to the column that ends highest; only the
// items in the visible band have views, recycled by reuse identifier.
class ZBWaterView : public QScrollArea
{
public:
    explicit ZBWaterView(QWidget *parent = nullptr);

    void setWaterDataSource(ZBWaterViewDatasource *dataSource) { m_dataSource = dataSource; }
    void setWaterDelegate(ZBWaterViewDelegate *delegate) { m_delegate = delegate; }
    void setIsDataEnd(bool end) { m_isDataEnd = end; }
    bool isDataEnd() const { return m_isDataEnd; }
    void reloadData();
    ZBFlowView *dequeueReusableCellWithIdentifier(const QString &identifier);
    void endLoadMore();

    double columnWidth() const { return m_columnWidth; }
    QList<QPointF> columns() const { return m_columns; }
    // Relative to the body, so without the top margin; an index out of range gives (0, 0).
    QPointF drawPoint(int index) const { return m_drawPoints.value(index); }
    int contentHeight() const { return m_contentHeight; }
    QList<ZBFlowView *> visibleViews() const { return m_visibleViews; }
    QWidget *footerView() const { return m_footer; }
    void setContentOffset(int y);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void waterScroll();
    void recycle(ZBFlowView *view);
    ZBFlowView *drawView(int index);

    ZBWaterViewDatasource *m_dataSource = nullptr;
    ZBWaterViewDelegate *m_delegate = nullptr;
    // True at first, so nothing more is requested until setIsDataEnd(false).
    bool m_isDataEnd = true;
    CustomWaterInfo m_info;
    QWidget *m_content = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_footer = nullptr;
    double m_columnWidth = 0;
    // The y of each column is where its next item would start.
    QList<QPointF> m_columns;
    QList<QPointF> m_drawPoints;
    QList<double> m_heights;
    QList<ZBFlowView *> m_visibleViews;
    QMap<int, ZBFlowView *> m_visibleByIndex;
    QMap<QString, QList<ZBFlowView *>> m_reuse;
    int m_contentHeight = 0;
};

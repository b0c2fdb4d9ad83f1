#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class ImageView;
class BHBCenterView;

// One entry of the compose pop-up.
struct BHBItem
{
    QString title;
    QString icon; // image file relative to the resource folder
    bool isMore = false;
    static BHBItem initWithTitle(const QString &title, const QString &icon) { return {title, icon, false}; }
};

class BHBCenterViewDataSource
{
public:
    virtual ~BHBCenterViewDataSource() = default;
    virtual int numberOfItemsWithCenterView(BHBCenterView *) = 0;
    virtual BHBItem itemWithCenterView(BHBCenterView *, int index) = 0;
};

class BHBCenterViewDelegate
{
public:
    virtual ~BHBCenterViewDelegate() = default;
    virtual void didSelectItemWithCenterView(BHBCenterView *, int item) {}
    virtual void didSelectMoreWithCenterView(BHBCenterView *, int item) {}
};

// A grid button: icon over title, drawn at its current scale; never looks highlighted.
class BHBCustomBtn : public QAbstractButton
{
public:
    explicit BHBCustomBtn(QWidget *parent = nullptr);
    void setIconImage(const QImage &image);
    QRectF imageRectForContentRect(const QRectF &content) const;
    QRectF titleRectForContentRect(const QRectF &content) const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    std::function<void()> onDragInside;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_icon;
    int m_tag = 0;
    QPointF m_pressPos;
};

// The paged button grid: six buttons a page, two rows of three.
class BHBCenterView : public QWidget
{
public:
    BHBCenterView(const QRectF &frame, QWidget *host, QWidget *parent);

    void setDataSource(BHBCenterViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(BHBCenterViewDelegate *delegate) { m_delegate = delegate; }
    void reloadData();
    void scrollBack();
    void dismis();
    void btnPositonAnimation(bool remove);

    QList<BHBCustomBtn *> itemsArray() const { return m_items; }
    QList<BHBCustomBtn *> visableArray() const { return m_visible; }
    QRectF gridFrame() const { return m_frame; }
    // A button's place in the grid, in grid coordinates, before any offset.
    QRectF buttonFrame(int index) const;
    double contentOffsetX() const { return m_offsetX; }

    void didTouchBtn(BHBCustomBtn *button);
    void didCancelBtn(BHBCustomBtn *button);
    void didClickBtn(BHBCustomBtn *button);

private:
    void moveInAnimation();
    void removeAnimation();
    void setOffsetX(double x, bool animated);
    void placeButton(BHBCustomBtn *button, double dy = 0);
    void firstPage();

    QRectF m_frame;
    QPointer<QWidget> m_host;
    BHBCenterViewDataSource *m_dataSource = nullptr;
    BHBCenterViewDelegate *m_delegate = nullptr;
    QList<BHBCustomBtn *> m_items;
    QList<BHBCustomBtn *> m_visible;
    QPointer<BHBCustomBtn> m_moreBtn;
    bool m_btnCanceled = false;
    double m_offsetX = 0;
};

// The bar at the bottom: the close mark, or back and close on the second page.
class BHBBottomBar : public QWidget
{
public:
    explicit BHBBottomBar(const QRect &frame, QWidget *parent);
    void setIsMoreBar(bool isMoreBar);
    bool isMoreBar() const { return m_isMoreBar; }
    void back();
    void close();
    void btnResetPosition();
    QWidget *closeBtn() const { return m_closeBtn; }
    QAbstractButton *backBtn() const { return m_backBtn; }
    QAbstractButton *secondCloseBtn() const { return m_secondCloseBtn; }

    std::function<void()> backClick;
    std::function<void()> closeClick;

private:
    QWidget *m_closeBtn = nullptr;
    QAbstractButton *m_backBtn = nullptr;
    QAbstractButton *m_secondCloseBtn = nullptr;
    bool m_isMoreBar = false;
};

// The full-screen compose pop-up over a blurred snapshot of its host.
class BHBPopView : public QWidget, public BHBCenterViewDataSource, public BHBCenterViewDelegate
{
public:
    using SelectBlock = std::function<void(const BHBItem &item, int index)>;

    // Opens over the host (the key window when there is none); the host keeps it.
    static BHBPopView *showToView(QWidget *host, const QList<BHBItem> &items, SelectBlock selectBlock);
    static BHBPopView *showToView(QWidget *host, const QStringList &images, const QStringList &titles, SelectBlock selectBlock);
    static void hideWithView(BHBPopView *view);
    static void hideFromView(QWidget *host);
    static QWidget *viewNotEmpty(QWidget *host);

    void hide();
    void showItems();
    void hideItems();

    BHBCenterView *centerView() const { return m_centerView; }
    BHBBottomBar *bottomBar() const { return m_bottomBar; }
    ImageView *background() const { return m_background; }
    QList<BHBItem> items() const { return m_items; }
    // Whether the host takes touches now (off while buttons move).
    bool hostInteractive() const;

    int numberOfItemsWithCenterView(BHBCenterView *) override { return int(m_items.size()); }
    BHBItem itemWithCenterView(BHBCenterView *, int index) override { return m_items.value(index); }
    void didSelectItemWithCenterView(BHBCenterView *, int item) override;
    void didSelectMoreWithCenterView(BHBCenterView *, int item) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    BHBPopView(QWidget *host);
    void closeByUser();

    QPointer<QWidget> m_host;
    ImageView *m_background = nullptr;
    ImageView *m_logo = nullptr;
    BHBBottomBar *m_bottomBar = nullptr;
    BHBCenterView *m_centerView = nullptr;
    QList<BHBItem> m_items;
    SelectBlock m_selectBlock;
    bool m_hiding = false;
};

// Host interaction switch shared by the pop-up's pieces.
namespace BHBInteraction {
void setEnabled(QWidget *host, bool enabled);
bool isEnabled(const QWidget *host);
} // namespace BHBInteraction

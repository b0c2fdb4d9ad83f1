#pragma once

#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <functional>

#include "platform/widgets/ViewController.h"
#include "ui/PhotoItemView.h"
#include "ui/PhotoModel.h"

class QLabel;

class ProgressHud;

// The full-screen photo browser: one zoomable page per photo, paged sideways, with a top
// bar holding the page label, a close button and a save button. Pages are reused.
class PhotoBroswerVC : public ViewController
{
public:
    // The one entry point. Logs and opens nothing for a bad list, index or window.
    static PhotoBroswerVC *show(ViewController *handleVC, PhotoBroswerVCType type, unsigned index,
                                const std::function<QList<PhotoModelPtr>()> &photoModelBlock);

    unsigned page() const { return m_page; }
    unsigned pageCount() const { return m_pageCount; }
    QString pageLabelText() const;
    QScrollArea *scrollView() const { return m_scroll; }
    QWidget *topBarView() const { return m_topBar; }
    int topBarTag() const { return m_topBarTag; }
    PhotoItemView *currentItemView() const { return m_current; }
    QMap<unsigned, PhotoItemView *> visiblePhotoItemViews() const { return m_visible; }
    QSet<PhotoItemView *> reusablePhotoItemViews() const { return m_reusable; }
    int pageViewsCreated() const { return m_created; }
    // Distance between two pages: the screen's width and a 20-point gap.
    int pageStride() const;

    // What the user's paging does, for the scroll view and for tests.
    void scrollToOffset(double x);
    void scrollViewDidEndDragging();
    void scrollViewDidEndDecelerating();
    void singleTap();
    void leftBtnClick();
    void rightBtnClick();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PhotoBroswerVC() = default;
    void setPhotoModels(const QList<PhotoModelPtr> &models);
    void openByType();
    void showWithPage(unsigned page);
    PhotoItemView *dequeReusablePhotoItemView();
    unsigned pageCalWithScrollView() const;
    void reuserAndVisibleHandle(unsigned page);
    void setPage(unsigned page);
    void setNextPage(unsigned page);
    void dismiss();
    void zoomOut();
    void zoomOutHandle();
    void statusHint(int mode, const QString &text, int ms);
    void layoutPages();

    QPointer<ViewController> m_handle;
    PhotoBroswerVCType m_type = PhotoBroswerVCTypeZoom;
    QList<PhotoModelPtr> m_models;
    unsigned m_pageCount = 0;
    unsigned m_page = 0;
    unsigned m_index = 0;
    unsigned m_nextPage = 0;
    unsigned m_dragPage = 0;
    bool m_scrolledToIndex = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_topBar = nullptr;
    QLabel *m_topBarLabel = nullptr;
    QWidget *m_saveBtn = nullptr;
    int m_topBarTag = 0;
    QMap<unsigned, PhotoItemView *> m_visible;
    QSet<PhotoItemView *> m_reusable;
    QPointer<PhotoItemView> m_current;
    QPointer<ProgressHud> m_hint;
    int m_created = 0;
    std::optional<QPointF> m_press;
    double m_pressOffset = 0;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include "core/model/Records.h"
#include "exhibitions/KIVExhTableViewController.h"
#include "exhibitions/KIVRewardRelationViewController.h"
#include "platform/widgets/FirstContentScreen.h"
#include "platform/widgets/ViewController.h"

class PageDots;
class PictureCarousel;
class ScrollPageView;
class SegmentView;

// The first tab: the billboard carousel over a segment bar and the three status lists
// (running, coming, ended). Scrolling a list up slides the carousel away; pulling it
// down brings it back. A row opens the exhibition's hub page, a billboard its target.
class KIVExhibitionFirstViewController : public ViewController,
                                         public KIVExhTableViewControllerDelegate,
                                         public KIVRewardRelationViewControllerDelegate,
                                         public FirstContentScreen
{
public:
    static constexpr int kCarouselIntervalMs = 6000;
    static constexpr int kHeaderSlideMs = 500;

    explicit KIVExhibitionFirstViewController(QWidget *parent = nullptr);
    ~KIVExhibitionFirstViewController() override;

    KIVExhTableViewController *vc1() const { return m_vc1; }
    KIVExhTableViewController *vc2() const { return m_vc2; }
    KIVExhTableViewController *vc3() const { return m_vc3; }
    QWidget *topBGView() const { return m_topBGView; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    PageDots *pageControl() const;
    SegmentView *pageSegment() const { return m_pageSegment; }
    ScrollPageView *pageView() const { return m_pageView; }
    int billboardHidFlag() const { return m_billboardHidFlag; }
    const QStringList &carouselPicsArray() const { return m_carouselPicsArray; }
    const QList<Billboard> &billboardDataArray() const { return m_billboardDataArray; }
    KIVRewardRelationViewController *rewardPopup() const { return m_rewardPopup; }

    // From the lists.
    void tableViewScrollViewDidScroll(KIVExhTableViewController *list, int offsetY) override;
    void tableViewSelected(const Exhibition4List &record) override;
    // The quick filter saved a new region or industry: every list reloads its first page.
    void filterActionDone();
    // The navigation bar's search and scan buttons (installed by the root tab controller).
    void searchExhibition();
    void qrScanAction();

    // The carousel.
    void netRequestGetBillboard();
    void setupBoardView();
    void onClickImage(int index);
    void netRequestBB(int billboardId);
    void runTimePage();
    void turnPage();
    void pushToRewardView() override;

    // After the paint that follows the last of the three lists' first answers.
    void whenFirstContentShown(std::function<void()> done) override;
    bool firstContentShown() const { return m_firstContentShown; }

protected:
    bool event(QEvent *event) override;
    void viewDidLoad() override;
    QList<ViewController *> appearingChildren() const override;

private:
    void handleBillboards(const QJsonObject &reply);
    void presentRewardPopup(const Billboard &billboard);
    void push(ViewController *screen);
    void slideHeader(bool hidden);
    void listAnswered();

    KIVExhTableViewController *m_vc1 = nullptr;
    KIVExhTableViewController *m_vc2 = nullptr;
    KIVExhTableViewController *m_vc3 = nullptr;
    QWidget *m_topBGView = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    SegmentView *m_pageSegment = nullptr;
    ScrollPageView *m_pageView = nullptr;
    int m_billboardHidFlag = 0;
    QStringList m_carouselPicsArray;
    QList<Billboard> m_billboardDataArray;
    QPointer<KIVRewardRelationViewController> m_rewardPopup;
    int m_answeredLists = 0;
    bool m_firstContentShown = false;
    QList<std::function<void()>> m_firstContentWaiters;
};

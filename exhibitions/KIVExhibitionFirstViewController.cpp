#include "exhibitions/KIVExhibitionFirstViewController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QJsonObject>
#include <QPointer>

#include <utility>

#include "core/model/RecordMapper.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/AppConfig.h"
#include "exhibitions/BillboardTargets.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/SegmentView.h"

namespace {
// The home page's place among the back end's billboard places.
constexpr int kHomeBillboardPlace = 1;

// The lottery billboards only the home shows.
constexpr int Lottery = 7;

QJsonValue targetValue(const Billboard &billboard, const char *key)
{
    return billboard.o.toObject().value(QLatin1String(key));
}

QString lotteryUrl(const Billboard &billboard)
{
    return QStringLiteral("%1/app/getPointCard?p.id=%2")
        .arg(AppConfig::baseUrl(), RecordMapper::toText(targetValue(billboard, "act_id")));
}

ViewController *lotteryPage(const Billboard &billboard)
{
    return ScreenRegistry::make(QStringLiteral("KIVWebViewController"),
                                {{QStringLiteral("webTitle"), QStringLiteral("抽奖活动")},
                                 {QStringLiteral("url"), lotteryUrl(billboard)}});
}

// Posted once the three lists have answered. Posted at the low priority of Qt's own paint
// requests, it comes after the paint that the lists' rows asked for.
QEvent::Type firstContentEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QRect lerp(const QRect &a, const QRect &b, double t)
{
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QRect(mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()), mix(a.height(), b.height()));
}
} // namespace

KIVExhibitionFirstViewController::KIVExhibitionFirstViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVExhibitionFirstViewController::~KIVExhibitionFirstViewController()
{
    // The pop-up may outlive the home; it must not call back into it.
    if (m_rewardPopup)
        m_rewardPopup->setDelegate(nullptr);
}

PageDots *KIVExhibitionFirstViewController::pageControl() const
{
    return m_scrollView ? m_scrollView->pageControl() : nullptr;
}

void KIVExhibitionFirstViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    const int carouselHeight = int(0.45 * W);

    netRequestGetBillboard();
    m_billboardHidFlag = 0;
    m_billboardDataArray.clear();
    // The timer belongs to the page: it stops when the page goes away.
    startScreenTimer(kCarouselIntervalMs, true, [this] { runTimePage(); });

    const struct
    {
        KIVExhTableViewController **list;
        int status;
    } lists[] = {{&m_vc1, ExhibitionStatus::kRunning}, {&m_vc2, ExhibitionStatus::kComing}, {&m_vc3, ExhibitionStatus::kEnded}};
    QStringList titles;
    for (const auto &entry : lists) {
        auto *list = new KIVExhTableViewController;
        list->setDelegate(this);
        list->setTitle(ExhibitionStatus::tabTitle(entry.status));
        list->setOperationFlag(entry.status);
        list->setParentViewController(this);
        QPointer<KIVExhibitionFirstViewController> self(this);
        list->setFirstAnswer([self] {
            if (self)
                self->listAnswered();
        });
        *entry.list = list;
        titles << list->title();
    }

    m_topBGView = new QWidget(this);
    m_topBGView->setGeometry(0, 0, W, carouselHeight + 44);
    m_topBGView->setAutoFillBackground(true);

    m_pageView = new ScrollPageView(this);
    m_pageView->setGeometry(0, carouselHeight + 44, W, H - carouselHeight - 108);

    m_pageSegment = new SegmentView(m_topBGView);
    m_pageSegment->setGeometry(0, carouselHeight, W, 44);

    // Loading each list's view begins its refresh: the three requests go out now.
    for (KIVExhTableViewController *list : {m_vc1, m_vc2, m_vc3})
        list->loadViewIfNeeded();
    m_pageView->setPages({m_vc1, m_vc2, m_vc3});
    m_pageView->setSegment(m_pageSegment);
    m_pageSegment->setTitles(titles);
    m_pageSegment->setHighlightColor(ExhibitionStyle::kAccent);
    m_pageSegment->setTitleColor(ExhibitionStyle::kSegmentTitle);
    m_pageSegment->setSegmentChanged([this](qint64 index) { m_pageView->setCurrentPage(index); });

    m_scrollView = new PictureCarousel(m_topBGView);
    m_scrollView->setGeometry(0, 0, W, carouselHeight);
    m_scrollView->onTap = [this](int index) { onClickImage(index); };
    m_scrollView->show();
    m_pageSegment->show();
    m_pageView->show();
    m_topBGView->show();
    m_topBGView->raise();
}

void KIVExhibitionFirstViewController::listAnswered()
{
    if (++m_answeredLists == 3)
        QCoreApplication::postEvent(this, new QEvent(firstContentEvent()), Qt::LowEventPriority);
}

void KIVExhibitionFirstViewController::whenFirstContentShown(std::function<void()> done)
{
    if (!done)
        return;
    if (m_firstContentShown)
        done();
    else
        m_firstContentWaiters << std::move(done);
}

bool KIVExhibitionFirstViewController::event(QEvent *event)
{
    if (event->type() == firstContentEvent()) {
        m_firstContentShown = true;
        for (const std::function<void()> &done : std::exchange(m_firstContentWaiters, {}))
            done();
        return true;
    }
    return ViewController::event(event);
}

QList<ViewController *> KIVExhibitionFirstViewController::appearingChildren() const
{
    if (!m_vc1)
        return {};
    return {m_vc1, m_vc2, m_vc3};
}

void KIVExhibitionFirstViewController::tableViewScrollViewDidScroll(KIVExhTableViewController *, int offsetY)
{
    if (offsetY > 0)
        slideHeader(true);
    else if (offsetY < 0 && m_billboardHidFlag == 1)
        slideHeader(false);
}

void KIVExhibitionFirstViewController::slideHeader(bool hidden)
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    const int carouselHeight = int(0.45 * W);
    const QRect headerTo = hidden ? QRect(0, -carouselHeight, W, carouselHeight + 44) : QRect(0, 0, W, carouselHeight + 44);
    const QRect pagesTo = hidden ? QRect(0, 44, W, H - 158) : QRect(0, carouselHeight + 44, W, H - carouselHeight - 108);
    const QRect headerFrom = m_topBGView->geometry();
    const QRect pagesFrom = m_pageView->geometry();
    if (headerFrom == headerTo && pagesFrom == pagesTo && ViewAnimation::isRunning(this, "header") == false) {
        m_billboardHidFlag = hidden ? 1 : 0;
        return;
    }
    QPointer<KIVExhibitionFirstViewController> self(this);
    ViewAnimation::animate(
        this, "header", 0, kHeaderSlideMs, ViewAnimation::Curve::EaseInOut,
        [self, headerFrom, headerTo, pagesFrom, pagesTo](double t) {
            if (!self)
                return;
            self->m_topBGView->setGeometry(lerp(headerFrom, headerTo, t));
            self->m_pageView->setGeometry(lerp(pagesFrom, pagesTo, t));
        },
        [self, hidden](bool finished) {
            if (self && finished)
                self->m_billboardHidFlag = hidden ? 1 : 0;
        });
}

void KIVExhibitionFirstViewController::tableViewSelected(const Exhibition4List &record)
{
    if (!ExhibitionStatus::isKnown(record.status))
        return;
    push(ScreenRegistry::make(QStringLiteral("KIVSceneViewController"), {{QStringLiteral("exhibitionId"), record.lId}}));
}

void KIVExhibitionFirstViewController::filterActionDone()
{
    qDebug() << "filterActionDone";
    for (KIVExhTableViewController *list : {m_vc1, m_vc2, m_vc3})
        if (list && list->tableView())
            list->tableView()->beginRefreshing();
}

void KIVExhibitionFirstViewController::searchExhibition()
{
    qDebug() << "searchExhibition";
    QPointer<KIVExhibitionFirstViewController> self(this);
    push(ScreenRegistry::make(QStringLiteral("KIVFilterAndSearchExhibitionViewController"),
                              {{QStringLiteral("onSaved"), ScreenRegistry::callback([self] {
                                    if (self)
                                        self->filterActionDone();
                                })}}));
}

void KIVExhibitionFirstViewController::qrScanAction()
{
    push(ScreenRegistry::make(QStringLiteral("KIVAVQRCodeScanViewController"), {{QStringLiteral("dActionOpt"), 0}}));
}

void KIVExhibitionFirstViewController::push(ViewController *screen)
{
    if (NavigationController *nav = navigationController()) {
        nav->pushViewController(screen, true);
        return;
    }
    qWarning() << "exhibition home: no navigation controller to open" << screen->title();
    screen->deleteLater();
}

void KIVExhibitionFirstViewController::netRequestGetBillboard()
{
    QPointer<KIVExhibitionFirstViewController> self(this);
    HttpUtil::sharedManager().getListBillboard(
        HttpParams{{QStringLiteral("p.id1"), kHomeBillboardPlace}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleBillboards(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVExhibitionFirstViewController::handleBillboards(const QJsonObject &reply)
{
    m_carouselPicsArray.clear();
    qDebug() << "netRequestGetBillboard code" << replyCode(reply);
    m_billboardDataArray = UtilBsn::sharedUtilBsn().getListBillboardWithResponseObject(reply);
    for (const Billboard &billboard : std::as_const(m_billboardDataArray)) {
        if (billboard.page_id == Lottery) {
            const QJsonValue pop = targetValue(billboard, "pop");
            UserDefaults::standard().setValue(QStringLiteral("rewardPopFlag"), pop.toVariant());
            UserDefaults::standard().synchronize();
            if (RecordMapper::toInt(pop) == 1)
                presentRewardPopup(billboard);
        }
        m_carouselPicsArray << AppConfig::baseUrl() + billboard.pic;
    }
    setupBoardView();
}

void KIVExhibitionFirstViewController::presentRewardPopup(const Billboard &billboard)
{
    auto *popup = new KIVRewardRelationViewController;
    popup->setDelegate(this);
    popup->setPicUrlSeg(RecordMapper::toText(targetValue(billboard, "pic")));
    m_rewardPopup = popup;
    ViewController *presenter = navigationController() ? static_cast<ViewController *>(navigationController()) : this;
    presenter->presentViewController(popup, false);
}

void KIVExhibitionFirstViewController::setupBoardView()
{
    // No billboards: no pictures and no dots, rather than copies of nothing.
    m_scrollView->setPictures(m_carouselPicsArray, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
}

void KIVExhibitionFirstViewController::runTimePage()
{
    if (m_scrollView)
        m_scrollView->runTimePage();
}

void KIVExhibitionFirstViewController::turnPage()
{
    if (m_scrollView)
        m_scrollView->turnPage();
}

void KIVExhibitionFirstViewController::onClickImage(int index)
{
    if (index < 0 || index >= m_billboardDataArray.size())
        return;
    const Billboard billboard = m_billboardDataArray.at(index);
    // The lottery is the home's own kind; the others open as on every carousel.
    if (!BillboardTargets::open(this, billboard) && billboard.page_id == Lottery)
        push(lotteryPage(billboard));
}

void KIVExhibitionFirstViewController::netRequestBB(int billboardId)
{
    BillboardTargets::report(billboardId);
}

void KIVExhibitionFirstViewController::pushToRewardView()
{
    for (const Billboard &billboard : std::as_const(m_billboardDataArray))
        if (billboard.page_id == Lottery)
            push(lotteryPage(billboard));
}

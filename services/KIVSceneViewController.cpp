/*
 * Loads one exhibition from the back end and builds its entrance page from the reply. viewDidLoad
 * sends the request; handleDetail stores the record, derives the billboard pictures and grid
 * entries from it, has setupAllUIViews create the widgets and then fills in the texts. Until a
 * successful reply the widget pointers are null and the page is plain white. Afterwards taps are
 * answered from the stored record: a billboard by its index, a grid button by its tag. The follow
 * button sends a second request, whose success flips m_favorFlag.
 */
#include "services/KIVSceneViewController.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/BillboardTargets.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "services/SceneRoute.h"
#include "services/ServiceLabels.h"

namespace {
const QColor kGridTitle(91, 91, 91);
const QColor kNameText(85, 85, 85);   // dark grey
const QColor kDetailText(170, 170, 170); // light grey
// The labels of the info panel fill this height exactly: 60 for the name, then 20 each for the
// pavilion and the dates.
constexpr int kInfoHeight = 100;
constexpr int kPanelGap = 9;

// The parent owns the panel. Auto-fill is needed because a plain child widget otherwise lets its
// parent's background show through instead of painting its own palette.
QWidget *whitePanel(QWidget *parent, const QRect &frame)
{
    auto *panel = new QWidget(parent);
    panel->setGeometry(frame);
    panel->setAutoFillBackground(true);
    panel->setPalette(QPalette(Qt::white));
    return panel;
}
} // namespace

KIVSceneViewController::KIVSceneViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVSceneViewController::~KIVSceneViewController() = default;

// Null while the page is not built and also when the carousel holds no pictures, so callers must
// check the result.
PageDots *KIVSceneViewController::pageControl() const
{
    return m_scrollView && m_scrollView->pictureCount() > 0 ? m_scrollView->pageControl() : nullptr;
}

// Creates no widgets: the layout depends on the reply, so building waits for handleDetail. The
// exhibition id must be set by now, as the request reads it here.
void KIVSceneViewController::viewDidLoad()
{
    setTitle(QStringLiteral("场景"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_carouselPicsArray.clear();
    m_guidePicsArray.clear();
    m_entries.clear();
    netRequestGetExhibition();
}

void KIVSceneViewController::netRequestGetExhibition()
{
    QPointer<KIVSceneViewController> self(this);
    HttpUtil::sharedManager().getExhibition(
        HttpParams{{QStringLiteral("p.id"), QString::number(m_exhibitionId)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleDetail(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVSceneViewController::handleDetail(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        // A refused exhibition builds no page: there is nothing true to show.
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    m_exhibitionDetail = UtilBsn::sharedUtilBsn().getExhibitionWithResponseObject(reply);
    // The record is already replaced at this point. A later reply on a built page therefore
    // changes what taps use, but not the labels, the pictures or the grid, and it does not create
    // a second set of widgets.
    if (m_operationFlag != 0 || isBuilt())
        return;
    // Without a parsed record an empty one stands in, so the code below needs no further null
    // checks.
    const ExhibitionDetail detail = m_exhibitionDetail.value_or(ExhibitionDetail{});

    m_carouselPicsArray.clear();
    m_billboardDataArray = detail.bbList.value_or(QList<Billboard>());
    // One picture per billboard, in the same order: onClickImage uses the carousel's index
    // directly on m_billboardDataArray. Leaving out a billboard here would make later taps open
    // the wrong one.
    for (const Billboard &billboard : std::as_const(m_billboardDataArray))
        m_carouselPicsArray << PicturePaths::joined(billboard.pic);
    m_guidePicsArray = PicturePaths::addressesFromJsonArrayText(detail.guide);
    m_entries = SceneGrid::entries(detail.btns.value_or(QJsonArray()));

    // Has to stand between the two halves. It reads m_entries and m_carouselPicsArray filled
    // above, and it creates the labels and the button that are written below.
    setupAllUIViews();

    m_nameLabel->setText(detail.name);
    m_favorFlag = detail.favor;
    // A favor value other than 0 or 1 leaves the button without a title.
    m_collectBtn->setText(detail.favor == 0 ? QStringLiteral("关注") : detail.favor == 1 ? QStringLiteral("取消关注") : QString());
    // Both checks come before constFirst(), which needs a list with at least one element.
    const bool hasPavilion = detail.pavilions && !detail.pavilions->isEmpty();
    m_pavilionLabel->setText(hasPavilion ? QStringLiteral("展馆: %1 ").arg(detail.pavilions->constFirst().name)
                                         : QStringLiteral("展馆: "));
    m_dateTimeLabel->setText(QStringLiteral("时间: %1 - %2")
                                 .arg(ExhibitionRows::dateText(detail.startdate, m_timeZone),
                                      ExhibitionRows::dateText(detail.enddate, m_timeZone)));
}

// Stacks the carousel, the info panel and the grid from top to bottom in one scrolled content
// widget. The carousel comes first because both panels take their parent from it.
void KIVSceneViewController::setupAllUIViews()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    // The carousel's height is 45 percent of the width, cut to whole pixels: a width of 375 gives
    // 168.
    const int B = int(W * 0.45);
    // A screen timer: it ends when the page leaves the navigation stack.
    startScreenTimer(kCarouselIntervalMs, true, [this] { runTimePage(); });

    m_bgScrollView = new QScrollArea(this);
    m_bgScrollView->setFrameShape(QFrame::NoFrame);
    m_bgScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bgScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bgScrollView->setGeometry(0, 0, W, H - 64);
    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(ExhibitionStyle::kPageBackground));

    m_scrollView = new PictureCarousel(content);
    m_scrollView->setGeometry(0, 0, W, B);
    m_scrollView->onTap = [this](int index) { onClickImage(index); };
    // A default banner lying over the still empty carousel. setupBillboardView removes it; with no
    // billboards it stays.
    m_imageView = new ImageView(m_scrollView);
    m_imageView->setGeometry(0, 0, W, B);
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setImage(ExhibitionStyle::image(QStringLiteral("icon_banner_default")));

    buildInfoPanel(W, B);
    // The grid starts below the carousel, the info panel and a gap. With a width of 375 that is
    // 168 + 9 + 100 = 277.
    buildGridPanel(W, B + kPanelGap + kInfoHeight);
    // QRect's bottom() is the last row inside the panel, hence the + 1. The minimum of H - 63 is
    // one pixel more than the scroll area's own height, so a short page still has something to
    // scroll. The size is set before setWidget, which would otherwise fall back to the size hint.
    content->resize(W, std::max(H - 63, m_gridPanel->geometry().bottom() + 1));
    m_bgScrollView->setWidget(content);
    m_bgScrollView->show();
    if (!m_carouselPicsArray.isEmpty())
        setupBillboardView();
}

void KIVSceneViewController::buildInfoPanel(int W, int top)
{
    // The carousel's parent is the content widget, so the panel becomes its sibling and scrolls
    // with it.
    QWidget *panel = whitePanel(m_scrollView->parentWidget(), QRect(0, top, W, kInfoHeight));
    QFont bold = ExhibitionStyle::systemFont(18);
    bold.setBold(true);
    m_nameLabel = ServiceLabels::plainLabel(panel, QRect(10, 0, W - 20, 60), bold, kNameText);
    m_nameLabel->setWordWrap(true);
    m_pavilionLabel = ServiceLabels::plainLabel(panel, QRect(10, 60, W - 90, 20), ExhibitionStyle::systemFont(13), kDetailText);
    m_dateTimeLabel = ServiceLabels::plainLabel(panel, QRect(10, 80, W - 90, 20), ExhibitionStyle::systemFont(13), kDetailText);
    m_collectBtn = new QPushButton(panel);
    m_collectBtn->setGeometry(W - 80, 60, 70, 30);
    m_collectBtn->setFont(ExhibitionStyle::systemFont(15));
    m_collectBtn->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgb(254, 88, 43); border: none; }"));
    connect(m_collectBtn, &QPushButton::clicked, this, [this] { collectBtnClicked(); });
}

// Makes one flat button for each entry, with an icon and a title laid on top as children. A cell
// is a quarter of the width in whole pixels: 375 gives 93, so the icon is 53 square at 20, 10 and
// the title starts at 73.
void KIVSceneViewController::buildGridPanel(int W, int top)
{
    const int side = W / 4;
    m_gridPanel = whitePanel(m_scrollView->parentWidget(),
                             QRect(0, top, W, SceneGrid::panelHeight(int(m_entries.size()), W)));
    m_gridButtons.clear();
    for (int k = 0; k < m_entries.size(); ++k) {
        const SceneGrid::Entry &entry = m_entries.at(k);
        auto *button = new QPushButton(m_gridPanel);
        button->setGeometry(SceneGrid::cellFrame(k, W));
        button->setFlat(true);
        // The tag carries the entry's position, which funcBtnClicked turns back into an index.
        button->setProperty("tag", kGridTag + k);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                             "QPushButton:pressed { background: rgba(0, 0, 0, 20); }"));
        auto *icon = new ImageView(button);
        icon->setGeometry(20, 10, side - 40, side - 40);
        icon->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        icon->setImage(ExhibitionStyle::image(entry.icon));
        // The icon and the title cover much of the button. Without this attribute they could take
        // the mouse events meant for it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel *title = ServiceLabels::plainLabel(button, QRect(0, side - 20, side, 20), ExhibitionStyle::systemFont(14), kGridTitle);
        title->setAlignment(Qt::AlignCenter);
        title->setText(entry.title);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The index is captured by value, because the loop variable is gone when the click comes.
        connect(button, &QPushButton::clicked, this, [this, k] { funcBtnClicked(kGridTag + k); });
        m_gridButtons << button;
    }
}

void KIVSceneViewController::setupBillboardView()
{
    // The placeholder is a child of the carousel and would cover the pictures. The pointer is
    // cleared so that it does not outlive the widget.
    delete m_imageView;
    m_imageView = nullptr;
    m_scrollView->setPictures(m_carouselPicsArray, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
}

void KIVSceneViewController::runTimePage()
{
    // This method is public and may be called before the page is built, when there is no carousel
    // yet.
    if (m_scrollView)
        m_scrollView->runTimePage();
}

void KIVSceneViewController::onClickImage(int index)
{
    if (index < 0 || index >= m_billboardDataArray.size())
        return;
    BillboardTargets::open(this, m_billboardDataArray.at(index));
}

void KIVSceneViewController::funcBtnClicked(int tag)
{
    qDebug() << "funcBtnClicked index =" << tag;
    // Reverses the tag set in buildGridPanel: 112 - 110 is entry 2. Tags outside the grid, or a
    // call before the record is there, do nothing.
    const int k = tag - kGridTag;
    if (k < 0 || k >= m_entries.size() || !m_exhibitionDetail)
        return;
    const ExhibitionDetail &detail = *m_exhibitionDetail;
    const QVariantMap exhibition{{QStringLiteral("exhibitionId"), m_exhibitionId}};
    // Brief and Invest share one web page screen and differ in flag, title and text. Capturing by
    // reference is fine here, as the lambda is called only inside this method.
    auto webPage = [&](int operationFlag, const QString &title, const QString &html) {
        ScreenRegistry::push(this, QStringLiteral("KIVWebWithToolbarViewController"),
                             {{QStringLiteral("operationFlag"), operationFlag},
                              {QStringLiteral("webTitle"), title},
                              {QStringLiteral("htmlString"), html},
                              {QStringLiteral("exhibitionId"), m_exhibitionId},
                              {QStringLiteral("ee_Id"), detail.ee_id}});
    };
    // Chosen by the entry's id and not by its place in the grid, so the entries can come in
    // another order without changing what they open.
    switch (m_entries.at(k).id) {
    case SceneGrid::Brief:
        webPage(0, QStringLiteral("展会介绍"), detail.brief);
        break;
    case SceneGrid::Invest:
        webPage(1, QStringLiteral("招商信息"), detail.invest_info);
        break;
    case SceneGrid::Exhibitors:
        ScreenRegistry::push(this, QStringLiteral("KIVExhibitionTypeListViewController"), exhibition);
        break;
    case SceneGrid::Route:
        showRouteChoice();
        break;
    case SceneGrid::Layout:
        ScreenRegistry::push(this, QStringLiteral("KIVExhibitionLayoutViewController"), exhibition);
        break;
    case SceneGrid::Events:
        ScreenRegistry::push(this, QStringLiteral("KIVSceneForumViewController"), exhibition);
        break;
    case SceneGrid::News:
        ScreenRegistry::push(this, QStringLiteral("KIVCompanyNewsRootViewController"), exhibition);
        break;
    default: // the notices show but open nothing
        break;
    }
}

void KIVSceneViewController::showRouteChoice()
{
    // The sheet's answer comes later through a callback, by which time the page may be gone.
    QPointer<KIVSceneViewController> self(this);
    ActionSheetRequest sheet;
    sheet.title = QStringLiteral("查看路线");
    sheet.cancelTitle = QStringLiteral("取消");
    sheet.otherTitles = {QStringLiteral("在地图中打开路线")};
    sheet.onButton = [self](int index) {
        if (self)
            self->actionSheetClickedButtonAtIndex(index);
    };
    ActionSheets::presenter().present(std::move(sheet));
}

void KIVSceneViewController::actionSheetClickedButtonAtIndex(int index)
{
    qDebug() << "actionSheetIndex =" << index;
    // Index 0 is the single entry in otherTitles.
    if (index != 0 || !m_exhibitionDetail)
        return;
    const std::optional<MapItem> place = SceneRoute::pavilionPlace(m_exhibitionDetail->pavilions);
    if (!place) {
        qWarning() << "exhibition" << m_exhibitionId << "has no pavilion coordinate to route to";
        return;
    }
    MapsOpener::current().openMaps(SceneRoute::routeItems(*place), SceneRoute::routeOptions());
}

void KIVSceneViewController::collectBtnClicked()
{
    netRequestFavorExhibition();
}

void KIVSceneViewController::netRequestFavorExhibition()
{
    // One request at a time: a second tap before the reply would flip the title twice.
    if (m_favorPending)
        return;
    HttpParams params{{QStringLiteral("p.id"), QString::number(m_exhibitionId)}};
    // Asks for the opposite of the present state: 0 when following, 1 when not. With another flag
    // value p.int1 is not sent at all.
    if (m_favorFlag == 1)
        params.insert(QStringLiteral("p.int1"), 0);
    else if (m_favorFlag == 0)
        params.insert(QStringLiteral("p.int1"), 1);
    // Set before the request goes out, and cleared on failure as well as in handleFavor; a path
    // that missed it would leave the button dead.
    m_favorPending = true;
    QPointer<KIVSceneViewController> self(this);
    HttpUtil::sharedManager().favorExh(
        params,
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleFavor(reply);
        },
        [self](HttpOperation *, const HttpError &error) {
            // A failed request leaves the flag and the title as they were, so the next tap repeats
            // the same request.
            qDebug() << "Error:" << error.message;
            if (self)
                self->m_favorPending = false;
        });
}

void KIVSceneViewController::handleFavor(const QJsonObject &reply)
{
    // Cleared before the code is looked at, so that a refusal also lets the user try again.
    m_favorPending = false;
    const int code = replyCode(reply);
    qDebug() << "favorExh response code" << code;
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    // The state changes only here, after the back end has accepted, and is worked out locally
    // instead of being read from the reply. The stored record's favor value is not updated.
    m_favorFlag = m_favorFlag == 1 ? 0 : 1;
    m_collectBtn->setText(m_favorFlag == 1 ? QStringLiteral("取消关注") : QStringLiteral("加关注"));
}

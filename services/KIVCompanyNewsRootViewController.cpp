/*
 * Shows news by type: a bar of type buttons, a carousel of top news and a paged table. The reply
 * with the types builds the bar, sets m_categoryId to the first type and starts a refresh.
 * m_loader then asks netRequestGetPageExhNews for a page and passes the reply to applyNewsPage,
 * which fills the lists and rebuilds the carousel on a refresh. Page requests read m_categoryId
 * when they are sent, so it has to change before a refresh starts. Taps on rows and on pictures
 * both end in openNews.
 */
#include "services/KIVCompanyNewsRootViewController.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/UtilDateCalculate.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ViewAnimation.h"
#include "services/DetailPages.h"
#include "platform/widgets/PlainLabel.h"

#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace {
const QString kCellId = QStringLiteral("CellId");
constexpr int kTypeWidth = 80;
constexpr int kBarHeight = 36;

void styleTypeButton(QPushButton *button, bool selected, bool initial)
{
    const QColor colour = selected ? ExhibitionStyle::kAccent : ExhibitionStyle::kSecondaryText;
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                              .arg(colour.name()));
    // At first only the selected type changes its font; after a tap every type has one.
    if (selected)
        button->setFont(ExhibitionStyle::arialFont(16));
    else if (!initial)
        button->setFont(ExhibitionStyle::arialFont(14));
}

// The relative time of a news item: its whole seconds as local date text, then "刚刚",
// "10分钟前" and so on.
QString newsTimeText(qint64 dtMs)
{
    const QString text = QDateTime::fromSecsSinceEpoch(dtMs / 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return UtilDateCalculate::formateDate(text, QStringLiteral("YY/MM/dd hh:mm:ss"));
}
} // namespace

// The loader decides when and which page to load; the two callbacks send the request and store the
// reply. m_loader is the last member, so it is destroyed before the lists its callbacks write to.
KIVCompanyNewsRootViewController::KIVCompanyNewsRootViewController(QWidget *parent)
    : ViewController(parent)
    , m_loader([this](PagedListLoader::Mode mode, int page, HttpSuccess success,
                      HttpFailure failure) { netRequestGetPageExhNews(mode, page, std::move(success), std::move(failure)); },
               [this](PagedListLoader::Mode mode, const QJsonObject &reply) { return applyNewsPage(mode, reply); })
{
}

KIVCompanyNewsRootViewController::~KIVCompanyNewsRootViewController() = default;

void KIVCompanyNewsRootViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("资讯"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_categoryId = 0;

    m_categoryScrollView = new QScrollArea(this);
    m_categoryScrollView->setGeometry(0, 0, W, kBarHeight);
    m_categoryScrollView->setFrameShape(QFrame::NoFrame);
    m_categoryScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryScrollView->setStyleSheet(QStringLiteral("background: white;"));
    // No parent is needed: setWidget makes the scroll area the owner. The area does not resize its
    // widget by default, so the bar's width is set by hand, here and again when the buttons are
    // built.
    m_categoryBar = new QWidget;
    m_categoryBar->resize(10, kBarHeight);
    m_categoryScrollView->setWidget(m_categoryBar);
    m_categoryScrollView->show();

    // The carousel moves every 3 seconds for as long as the page exists.
    startScreenTimer(3000, true, [this] {
        // m_scrollView is null until the first page arrives and whenever a type has no top news;
        // the tick then does nothing.
        if (m_scrollView && m_scrollView->pictureCount() > 0)
            m_scrollView->runTimePage();
    });

    m_myTableView = new TableView(TableView::Style::Grouped, this);
    m_myTableView->setGeometry(0, kBarHeight, W, H - 100);
    m_myTableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_myTableView->setDataSource(this);
    m_myTableView->setDelegate(this);
    // Pulling down reloads the list through the loader, and the footer asks it for the next page.
    m_myTableView->addRefreshHeader([this] { m_loader.refresh(); });
    m_myTableView->addLoadMoreFooter([this] { m_loader.loadMore(); });
    m_loader.setTableView(m_myTableView);
    m_myTableView->show();

    // Comes last because the reply's handler uses the bar and the table built above.
    netRequestListExhNewsType();
}

void KIVCompanyNewsRootViewController::netRequestListExhNewsType()
{
    QPointer<KIVCompanyNewsRootViewController> self(this);
    // The exhibition id is read once, here, so setExhibitionId has to be called before the screen
    // loads.
    HttpUtil::sharedManager().listExhNewsType(
        {{QStringLiteral("p.id"), QString::number(m_exhibitionId)}, {QStringLiteral("p.ts"), 0}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            const auto types = UtilBsn::sharedUtilBsn().getListExhNewsTypeWithResponseObject(reply);
            // A reply without a readable list counts as no types: the bar is emptied and no
            // refresh starts.
            self->m_categoryMutableArray = types.value_or(QList<ExhNewsType4List>());
            self->buildCategoryUIWithCategoryArray(self->m_categoryMutableArray);
            if (self->m_categoryMutableArray.isEmpty())
                return;
            // Set before the refresh, whose request sends this id.
            self->m_categoryId = self->m_categoryMutableArray.constFirst().lId;
            self->m_myTableView->beginRefreshing();
        });
}

// Rebuilds the bar from nothing. A button knows its type by position alone, so the buttons must
// stay in the order of m_categoryMutableArray.
void KIVCompanyNewsRootViewController::buildCategoryUIWithCategoryArray(const QList<ExhNewsType4List> &types)
{
    qDeleteAll(m_categoryBtnArray);
    m_categoryBtnArray.clear();
    // Null on the first build, which delete accepts; the pointer is set again below.
    delete m_categoryLineView;
    for (int i = 0; i < types.size(); ++i) {
        auto *button = new QPushButton(types.at(i).name, m_categoryBar);
        // Buttons stand side by side: with a width of 80, the one at index 2 covers x from 160 to
        // 240.
        button->setGeometry(kTypeWidth * i, 0, kTypeWidth, kBarHeight);
        styleTypeButton(button, i == 0, true);
        connect(button, &QPushButton::clicked, this, [this, i] { btnClicked(i); });
        button->show();
        m_categoryBtnArray.append(button);
    }
    m_categoryLineView = new QWidget(m_categoryBar);
    // The line starts under index 0, the type that is styled as selected and loaded first.
    m_categoryLineView->setGeometry(0, kBarHeight - 2, kTypeWidth, 2);
    m_categoryLineView->setStyleSheet(QStringLiteral("background: %1;").arg(ExhibitionStyle::kAccent.name()));
    m_categoryLineView->show();
    // Five types give 5 * 80 + 10 = 410; whatever exceeds the screen's width can be scrolled to.
    m_categoryBar->resize(kTypeWidth * int(types.size()) + 10, kBarHeight);
}

// Moves the line, restyles the buttons and reloads the table for the tapped type. The rows of the
// former type stay until the new page is applied.
void KIVCompanyNewsRootViewController::btnClicked(int index)
{
    qDebug() << "btnClicked!";
    // This also protects the line: the types are stored and the bar built in one go, so a valid
    // index means that m_categoryLineView exists.
    if (index < 0 || index >= m_categoryMutableArray.size())
        return;
    // Guarded, because a step of the animation could come after the line has been deleted.
    QPointer<QWidget> line = m_categoryLineView;
    // Read from the line itself, so a tap during a slide continues from where the line is. From 80
    // to index 3 (x = 240), t = 0.5 puts it at 160.
    const int fromX = line->x();
    const int toX = kTypeWidth * index;
    ViewAnimation::animate(line, "slide", 0, 300, ViewAnimation::Curve::EaseInOut, [line, fromX, toX](double t) {
        if (line)
            line->move(int(fromX + (toX - fromX) * t), line->y());
    });
    for (int i = 0; i < m_categoryBtnArray.size(); ++i)
        styleTypeButton(m_categoryBtnArray.at(i), i == index, false);
    // Has to precede the refresh below, or the request would still ask for the former type.
    m_categoryId = m_categoryMutableArray.at(index).lId;
    qDebug() << "[hc lId] =" << m_categoryId;
    // Replies for the type shown until now are no longer wanted: a refresh still out for it
    // is overtaken by this one.
    if (m_myTableView->isRefreshing())
        m_loader.refresh();
    else
        m_myTableView->beginRefreshing();
}

void KIVCompanyNewsRootViewController::netRequestGetPageExhNews(PagedListLoader::Mode, int page, HttpSuccess success,
                                                                HttpFailure failure)
{
    // The page number comes from the loader, so the mode is not needed here. Pages hold 10 items,
    // and a change of type is just another p.id.
    const HttpParams params{{QStringLiteral("p.id"), QString::number(m_categoryId)},
                            {QStringLiteral("p.q.no"), QString::number(page)},
                            {QStringLiteral("p.q.size"), QStringLiteral("10")},
                            {QStringLiteral("p.q.ts"), QString()}};
    HttpUtil::sharedManager().getPageExhNews(params, std::move(success), std::move(failure));
}

// Stores one page of news and reports the progress to the loader. Further pages are appended; a
// refresh replaces the rows and the top news together.
PagedListLoader::Loaded KIVCompanyNewsRootViewController::applyNewsPage(PagedListLoader::Mode mode, const QJsonObject &reply)
{
    const auto page = UtilBsn::sharedUtilBsn().getExhNewsPageWithResponseObject(reply);
    // A reply that cannot be read, or one without a list, counts as an empty page.
    const QList<ExhNews4List> list = page && page->list ? *page->list : QList<ExhNews4List>();
    if (mode == PagedListLoader::LoadMore) {
        m_dataArray += list;
    } else {
        m_dataArray = list;
        // Top news is taken on a refresh only, so loading more neither changes the carousel nor
        // sets it back to its start.
        m_topDataArray = page && page->top ? *page->top : QList<ExhNews4List>();
        buildBillboardView();
    }
    m_myTableView->reloadData();
    // The rows held so far and the back end's total: after the first 10 of 23 items this is {10,
    // 23}. An unreadable page reports a total of 0.
    return {m_dataArray.size(), page ? page->total : 0};
}

// Builds a new table header from m_topDataArray. The old header takes its carousel with it, so
// m_scrollView must be set anew on both paths, or the timer would use a deleted widget.
void KIVCompanyNewsRootViewController::buildBillboardView()
{
    const int W = PhoneScreen::width();
    const int n = int(m_topDataArray.size());
    qDebug() << "[_topDataArray count] =" << n;
    // The table deletes the header it held when given a new one.
    auto *header = new QWidget;
    if (n == 0) {
        // Without top news the header is an empty strip 1 high.
        header->resize(W, 1);
        m_scrollView = nullptr;
        m_billboardView = header;
        m_myTableView->setTableHeaderView(header);
        return;
    }
    // On a screen 320 wide, 0.57 * 320 = 182.4 is cut to 182: the title strip covers y 182 to 202,
    // and the dots are placed at x 110, y 162.
    const int pictureHeight = int(0.57 * W);
    header->resize(W, pictureHeight + 20);
    header->setStyleSheet(QStringLiteral("background: white;"));
    m_scrollView = new PictureCarousel(header);
    m_scrollView->setGeometry(0, 0, W, pictureHeight + 20);
    QStringList urls;
    for (const ExhNews4List &item : m_topDataArray)
        urls << ExhibitionRows::pictureUrl(item.face);
    // Comes before imageViews() is read, since the titles below are attached to the views made for
    // these pictures.
    m_scrollView->setPictures(urls, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
    // Each position carries its item's title under the picture; position 0 copies the
    // last item and position n + 1 the first.
    const QList<ImageView *> views = m_scrollView->imageViews();
    for (int p = 0; p < views.size(); ++p) {
        // With three items, the positions 0 to 4 carry the titles of items 2, 0, 1, 2, 0. With one
        // item, all positions show item 0.
        const ExhNews4List &item = m_topDataArray.at(p == 0 ? n - 1 : p == n + 1 ? 0 : p - 1);
        // A child of the picture's view, so the title moves along with its picture.
        auto *title = plainLabel(views.at(p));
        title->setGeometry(0, pictureHeight, W, 20);
        title->setFont(ExhibitionStyle::arialFont(14));
        title->setStyleSheet(QStringLiteral("background: white; color: black;"));
        title->setText(QStringLiteral("  %1").arg(item.title));
        title->show();
    }
    m_scrollView->onTap = [this](int index) { onClickImage(index); };
    m_billboardView = header;
    m_myTableView->setTableHeaderView(header);
    // The dots sit over the pictures' lower edge, above the title strip (after the header
    // is shown, whose first layout puts them at the bottom).
    m_scrollView->pageControl()->move(W / 2 - 50, pictureHeight - 20);
}

void KIVCompanyNewsRootViewController::onClickImage(int index)
{
    // The carousel reports a plain index; one outside the current top news is ignored.
    if (index >= 0 && index < m_topDataArray.size())
        openNews(m_topDataArray.at(index));
}

void KIVCompanyNewsRootViewController::openNews(const ExhNews4List &item)
{
    DetailPages::open(this, DetailPages::appPageUrl(QStringLiteral("getExhNews"), item.lId));
}

TableViewCell *KIVCompanyNewsRootViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
    // The table still gets a cell for a row outside the list, left as it was dequeued or created.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return cell;
    const ExhNews4List &item = m_dataArray.at(indexPath.row);
    const int W = PhoneScreen::width();
    // fillRow removes the labels of a reused cell first. Within the row height of 70, the title
    // takes y 5 to 45 and may wrap, and the time takes 50 to 65.
    DetailPages::fillRow(cell,
                         {QRect(12, 5, W - 24, 40), ExhibitionStyle::arialFont(16), ExhibitionStyle::kMainText, item.title, true},
                         {QRect(12, 50, W - 24, 15), ExhibitionStyle::arialFont(12), ExhibitionStyle::kSecondaryText,
                          newsTimeText(item.dt)});
    return cell;
}

void KIVCompanyNewsRootViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // A tap on a row that is no longer in the list opens nothing.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return;
    openNews(m_dataArray.at(indexPath.row));
    table->deselectRow(indexPath, true);
}

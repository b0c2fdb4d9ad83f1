/*
 * Drives one searchable, paged list whose request, row mapping, row height and target screen all
 * follow from m_operationFlag through RelationListKinds. viewDidLoad creates the loader, then the
 * table with its header, and starts a refresh. For a page, the loader calls back once to send the
 * request and once to turn the reply into m_dataArray, which the table's data source methods read.
 * For Booths, a pull also fetches billboards for the carousel, and a timer turns its pages. The
 * flag must not change once the view has loaded, since header, cells and requests all depend on
 * it.
 */
#include "exhibitions/KIVExhibitionRelationListViewController.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/BillboardTargets.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "exhibitions/KIVExhibitionTableViewCell02.h"
#include "exhibitions/PictureCarousel.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/IMSearchBar.h"
#include "ui/PagedListLoader.h"

using namespace RelationListKinds;

namespace {
const QString kCellId = QStringLiteral("sliderCell");
const QColor kSearchStrip(199, 199, 204);
} // namespace

KIVExhibitionRelationListViewController::KIVExhibitionRelationListViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVExhibitionRelationListViewController::~KIVExhibitionRelationListViewController() = default;

int KIVExhibitionRelationListViewController::pageIndex() const
{
    // The loader exists only from viewDidLoad on; until then the page index reads 0.
    return m_loader ? m_loader->pageIndex() : 0;
}

bool KIVExhibitionRelationListViewController::isLoadingRows() const
{
    return m_loader && m_loader->isLoading();
}

void KIVExhibitionRelationListViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(RelationListKinds::title(m_operationFlag));
    if (m_operationFlag == Booths) {
        m_carouselPicsArray.clear();
        m_billboardDataArray.clear();
        // A screen timer: it ends when the list leaves the navigation stack.
        startScreenTimer(kCarouselIntervalMs, true, [this] { runTimePage(); });
    }
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_dataArray.clear();
    m_keyWords = QString();

    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
            // The parameters are put together when a page is requested, not when the loader is
            // created, so a search only has to change m_keyWords and refresh.
            send(m_operationFlag, requestParams(m_operationFlag, page, m_keyWords, m_exhibitionId, m_exhType),
                 std::move(success), std::move(failure));
        },
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
            Page page = rowsOfReply(m_operationFlag, reply, m_timeZone);
            if (mode == PagedListLoader::Refresh)
                m_dataArray = page.rows;
            else
                m_dataArray += page.rows;
            m_tableView->reloadData();
            // The loader gets the number of rows held so far, not the size of this page: 20 rows
            // held plus a further page of 15 report 35 beside the reply's total. A refresh
            // replaces the rows, so there the count is that of the page alone.
            return PagedListLoader::Loaded{m_dataArray.size(), page.total};
        });

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_loader->setTableView(m_tableView);
    m_tableView->setTableHeaderView(buildHeader(W));
    // A kind that isKnown rejects gets neither pull header nor footer and no first request, so the
    // table stays empty under its search bar.
    if (isKnown(m_operationFlag)) {
        QPointer<KIVExhibitionRelationListViewController> self(this);
        m_tableView->addRefreshHeader([self] {
            if (self)
                self->loadNewData();
        });
        m_tableView->addLoadMoreFooter([self] {
            if (self)
                self->loadMoreData();
        });
        // Nothing else in viewDidLoad asks for the first page; it comes through the header's
        // action, loadNewData.
        m_tableView->beginRefreshing();
    }
    m_tableView->show();
}

QWidget *KIVExhibitionRelationListViewController::buildHeader(int W)
{
    // 45 percent of the width, cut to a whole number: W = 375 gives 168 (from 168.75) and a Booths
    // header 212 high. The other kinds get only the 44 high search strip.
    const int carouselHeight = int(0.45 * W);
    auto *header = new QWidget;
    header->resize(W, m_operationFlag == Booths ? carouselHeight + 44 : 44);
    auto *strip = new QWidget(header);
    strip->setGeometry(0, 0, W, 44);
    strip->setAutoFillBackground(true);
    strip->setPalette(QPalette(kSearchStrip));
    m_searchBar = new IMSearchBar(strip);
    m_searchBar->setGeometry(0, 0, W, 44);
    m_searchBar->setPlaceholder(QStringLiteral("搜索"));
    m_searchBar->setShowsCancelButton(false);
    m_searchBar->onBeginEditing = [this] { searchBarTextDidBeginEditing(); };
    m_searchBar->onCancelButtonClicked = [this] { searchBarCancelButtonClicked(); };
    m_searchBar->onSearchButtonClicked = [this] { searchBarSearchButtonClicked(); };
    // m_scrollView stays null for the other kinds, which is why runTimePage tests it.
    if (m_operationFlag == Booths) {
        m_scrollView = new PictureCarousel(header);
        m_scrollView->setGeometry(0, 44, W, carouselHeight);
        m_scrollView->onTap = [this](int index) { onClickImage(index); };
    }
    return header;
}

void KIVExhibitionRelationListViewController::loadNewData()
{
    // Rows and billboards are separate requests: either may answer first, and a failed billboard
    // request leaves the rows alone.
    m_loader->refresh();
    if (m_operationFlag == Booths)
        netRequestGetBillboard();
}

void KIVExhibitionRelationListViewController::loadMoreData()
{
    // The followed exhibitors come in one reply: the loader knows the list is complete.
    m_loader->loadMore();
}

void KIVExhibitionRelationListViewController::searchBarTextDidBeginEditing()
{
    m_searchBar->setShowsCancelButton(true);
}

void KIVExhibitionRelationListViewController::searchBarCancelButtonClicked()
{
    m_searchBar->setShowsCancelButton(false);
    m_searchBar->setText(QString());
    m_searchBar->textField()->clearFocus();
}

void KIVExhibitionRelationListViewController::searchBarSearchButtonClicked()
{
    // Stored before the refresh, because the loader reads it while building the request. Later
    // pages and pulls send the same keyword until the next search.
    m_keyWords = m_searchBar->text();
    // Every kind asks for the first page with the keyword; the billboards stay.
    if (isKnown(m_operationFlag))
        m_loader->refresh();
    m_searchBar->setShowsCancelButton(false);
    m_searchBar->textField()->clearFocus();
}

void KIVExhibitionRelationListViewController::netRequestGetBillboard()
{
    // With requests 1 and 2 out, m_billboardSerial is 2, so reply 1 fails the test below whenever
    // it arrives and reply 2 passes. If request 2 fails, reply 1 is still refused.
    const int serial = ++m_billboardSerial;
    QPointer<KIVExhibitionRelationListViewController> self(this);
    HttpUtil::sharedManager().getListBillboard(
        HttpParams{{QStringLiteral("p.id1"), kCategoryBillboardPlace}, {QStringLiteral("p.id2"), QString::number(m_exhType)}},
        [self, serial](HttpOperation *, const QJsonObject &reply) {
            if (self && serial == self->m_billboardSerial)
                self->handleBillboards(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVExhibitionRelationListViewController::handleBillboards(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    qDebug() << "netRequestGetBillboard code" << code;
    // A refused request raises no alert and keeps the billboards and pictures already there.
    if (code != kReplyCodeSuccess)
        return;
    // Every reply rebuilds the carousel, so pictures and taps always match the billboards.
    m_billboardDataArray = UtilBsn::sharedUtilBsn().getListBillboardWithResponseObject(reply);
    m_carouselPicsArray.clear();
    // Exactly one picture is added per billboard, in the same order. Skipping one here would shift
    // the indexes after it, and onClickImage would open the neighbour's target.
    for (const Billboard &billboard : std::as_const(m_billboardDataArray))
        m_carouselPicsArray << PicturePaths::joined(billboard.pic);
    m_scrollView->setPictures(m_carouselPicsArray, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
}

void KIVExhibitionRelationListViewController::onClickImage(int index)
{
    // With three billboards only 0 to 2 pass; with none, a tap does nothing.
    if (index < 0 || index >= m_billboardDataArray.size())
        return;
    BillboardTargets::open(this, m_billboardDataArray.at(index));
}

void KIVExhibitionRelationListViewController::runTimePage()
{
    if (m_scrollView)
        m_scrollView->runTimePage();
}

double KIVExhibitionRelationListViewController::heightForRow(TableView *, const IndexPath &)
{
    // The cells are laid out once for a fixed height (90, 70 or 60), so rowHeight has to return
    // the height of the cell class that cellForRow creates for this kind.
    return rowHeight(m_operationFlag);
}

TableViewCell *KIVExhibitionRelationListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast holds because the cells created under kCellId all derive from ExhibitionCellBase.
    // One identifier is enough, as a table shows a single kind.
    auto *cell = static_cast<ExhibitionCellBase *>(table->dequeueReusableCell(kCellId));
    if (!cell) {
        if (m_operationFlag == Exhibitions)
            cell = new KIVExhibitionTableViewCell(kCellId);
        else if (m_operationFlag == FollowedExhibitors)
            cell = new KIVExhibitionTableViewCell02(kCellId);
        else
            cell = new KIVExhibitionTableViewCell01(kCellId);
        if (m_operationFlag == FollowedExhibitors)
            cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    }
    // A position outside the rows still yields a cell, but an unfilled one; a reused cell then
    // keeps its former texts.
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return cell;
    // Texts and picture are written on each pass, since a reused cell still carries those of its
    // last row.
    const Row &row = m_dataArray.at(indexPath.row);
    cell->titleLabel()->setTextFormat(Qt::PlainText);
    cell->titleLabel()->setText(row.title);
    // The followed exhibitor's cell creates no subtitle label, so this is null for that kind.
    if (QLabel *subtitle = cell->subtitleLabel()) {
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setText(row.subtitle);
    }
    // Only the 90 point cell has a third text line; for the two smaller cells the cast gives null
    // and the text is left out.
    if (auto *full = dynamic_cast<KIVExhibitionTableViewCell *>(cell)) {
        full->subtitleLabel01()->setTextFormat(Qt::PlainText);
        full->subtitleLabel01()->setText(row.subtitle01);
    }
    cell->imageView()->setImageWithUrl(row.picture, ExhibitionStyle::image(QStringLiteral("icon_image_default")));
    return cell;
}

void KIVExhibitionRelationListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return;
    // Copied, so the values stay valid even if m_dataArray is replaced while the new screen opens.
    const Row row = m_dataArray.at(indexPath.row);
    ScreenRegistry::push(this, row.screen, row.properties);
    table->reloadData();
}

/*
 * Shows one kind of record as a paged table, the kind being picked by m_operationFlag. The
 * PagedListLoader made in viewDidLoad works through two callbacks: one sends the request for a
 * page, the other puts the rows of the reply into m_dataArray and reloads the table. Each record
 * is a table section of its own, so the code looks rows up by section. For the exhibitions a
 * carousel heads the table; its billboards come by a separate request, whose late replies are told
 * apart by m_billboardSerial.
 */
#include "exhibitions/KIVFindingExhibitionViewController.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/DetailCells.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "exhibitions/PictureCarousel.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/PagedListControls.h"
#include "ui/PagedListLoader.h"

using namespace FindingExhibitionKinds;

namespace {
// Both cell classes are queued under this one id, so a table must hold only one of them: the kind
// must not change once cells exist.
const QString kCellId = QStringLiteral("sliderCell");
} // namespace

KIVFindingExhibitionViewController::KIVFindingExhibitionViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVFindingExhibitionViewController::~KIVFindingExhibitionViewController() = default;

int KIVFindingExhibitionViewController::pageIndex() const
{
    // There is no loader until viewDidLoad has run; page 0 is reported until then.
    return m_loader ? m_loader->pageIndex() : 0;
}

bool KIVFindingExhibitionViewController::isLoadingRows() const
{
    return m_loader && m_loader->isLoading();
}

void KIVFindingExhibitionViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(FindingExhibitionKinds::title(m_operationFlag));
    setAutoFillBackground(true);
    setPalette(QPalette(ExhibitionStyle::kPageBackground));
    m_dataArray.clear();
    m_billboardDataArray.clear();
    m_keyWords.clear();

    // The keyword, kind and exhibition id are read when a request is sent, not when the loader is
    // made, so a change to them counts from the next request on.
    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
            RelationListKinds::send(m_operationFlag, requestParams(m_operationFlag, page, m_keyWords, m_exhibitionId),
                                    std::move(success), std::move(failure));
        },
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
            Page page = rowsOfReply(m_operationFlag, reply, m_timeZone);
            // A refresh replaces the rows, any other mode appends. With 10 rows held and 10 more
            // in the reply, the loader is told of 20 rows along with the total of the reply.
            if (mode == PagedListLoader::Refresh)
                m_dataArray = page.rows;
            else
                m_dataArray += page.rows;
            // The section count is the size of m_dataArray, so the table reloads only after the
            // rows are in place.
            m_tableView->reloadData();
            return PagedListLoader::Loaded{m_dataArray.size(), page.total};
        });

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The reply callback uses m_tableView, so the table has to exist before the first request goes
    // out.
    m_loader->setTableView(m_tableView);
    // The carousel's timer runs for every kind; only the exhibitions show billboards.
    m_scrollView = DetailCells::carousel(this, QSize(W, int(W * 0.45)), kCarouselIntervalMs);
    // The index of the tapped picture is used as an index into m_billboardDataArray.
    m_scrollView->onTap = [this](int index) { onClickImage(index); };
    if (m_operationFlag == Exhibitions) {
        m_scrollView->show();
        m_tableView->setTableHeaderView(m_scrollView);
    }
    // A kind that isKnown rejects gets no refresh or load-more controls, so its table stays
    // without them.
    if (isKnown(m_operationFlag))
        PagedListControls::attach(m_tableView, this, [this] { loadNewData(); }, [this] { loadMoreData(); });
    m_tableView->show();
}

void KIVFindingExhibitionViewController::loadNewData()
{
    // Cleared before the refresh, because the request takes the keyword as it is sent; in the
    // other order the search would still narrow the list.
    m_keyWords.clear();
    m_loader->refresh();
    if (m_operationFlag == Exhibitions)
        netRequestGetBillboard();
}

void KIVFindingExhibitionViewController::loadMoreData()
{
    // Leaves m_keyWords alone, so the further pages of a search carry the same keyword.
    m_loader->loadMore();
}

void KIVFindingExhibitionViewController::searchExhibitions(const QString &keyword)
{
    // The other kinds ignore a search. The view must have loaded, as the loader is used without a
    // check.
    if (m_operationFlag != Exhibitions)
        return;
    m_keyWords = keyword;
    m_loader->refresh();
}

void KIVFindingExhibitionViewController::netRequestGetBillboard()
{
    // Each request takes the next number, and only the latest one may fill the carousel. After two
    // quick refreshes the member is 2, so the reply to request 1 is dropped even if it comes last.
    const int serial = ++m_billboardSerial;
    // The reply can come after the page is destroyed; the QPointer is null by then and the
    // callback does nothing.
    QPointer<KIVFindingExhibitionViewController> self(this);
    HttpUtil::sharedManager().getListBillboard(
        HttpParams{{QStringLiteral("p.id1"), kBillboardPlace}},
        [self, serial](HttpOperation *, const QJsonObject &reply) {
            if (self && serial == self->m_billboardSerial)
                self->handleBillboards(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVFindingExhibitionViewController::handleBillboards(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    // A refused request shows its alert and leaves the earlier billboards and pictures as they
    // are.
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    m_billboardDataArray = UtilBsn::sharedUtilBsn().getListBillboardWithResponseObject(reply);
    QStringList pictures;
    // Every billboard adds exactly one entry, so picture k belongs to record k. Skipping a record
    // here would make onClickImage open the wrong one.
    for (const Billboard &billboard : std::as_const(m_billboardDataArray))
        pictures << PicturePaths::joined(billboard.pic);
    m_scrollView->setPictures(pictures, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
}

void KIVFindingExhibitionViewController::onClickImage(int index)
{
    // Covers a tap while no billboards are held.
    if (index < 0 || index >= m_billboardDataArray.size())
        return;
    // A billboard without a target opens nothing.
    if (const auto target = billboardTarget(m_billboardDataArray.at(index)))
        ScreenRegistry::push(this, target->screen, {{QStringLiteral("exhibitionId"), target->exhibitionId}});
}

TableViewCell *KIVFindingExhibitionViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast is unchecked; it holds because only the two classes created below are queued under
    // kCellId.
    auto *cell = static_cast<ExhibitionCellBase *>(table->dequeueReusableCell(kCellId));
    if (!cell) {
        if (m_operationFlag == Exhibitions)
            cell = new KIVExhibitionTableViewCell(kCellId);
        else
            cell = new KIVExhibitionTableViewCell01(kCellId);
    }
    // The cell is returned without being filled, since the table still needs one for an index
    // outside the rows.
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return cell;
    const Row &row = m_dataArray.at(indexPath.section);
    // A row with an exhibition is cast to KIVExhibitionTableViewCell, so such rows may come only
    // under the Exhibitions kind, which creates that class.
    if (row.exhibition) {
        ExhibitionRows::fillSearchedCell(static_cast<KIVExhibitionTableViewCell *>(cell), *row.exhibition, m_timeZone,
                                         ExhibitionRows::PavilionLine::PavilionOnly);
        return cell;
    }
    // Plain text keeps Qt from reading markup in a title of the back end as formatting.
    cell->titleLabel()->setTextFormat(Qt::PlainText);
    cell->titleLabel()->setText(row.row.title);
    cell->subtitleLabel()->setTextFormat(Qt::PlainText);
    cell->subtitleLabel()->setText(row.row.subtitle);
    cell->imageView()->setImageWithUrl(row.row.picture, ExhibitionStyle::image(QStringLiteral("icon_image_default")));
    return cell;
}

void KIVFindingExhibitionViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return;
    // A copy, so the screen and its properties stay valid even if m_dataArray changes while the
    // next page opens.
    const RelationListKinds::Row row = m_dataArray.at(indexPath.section).row;
    if (!row.screen.isEmpty())
        ScreenRegistry::push(this, row.screen, row.properties);
    // Runs for rows without a screen as well.
    table->reloadData();
}

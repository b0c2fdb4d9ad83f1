/*
 * Fetches the tickets of the selected tab page by page and shows each as a table section of one
 * row. Tab changes, the refresh header and the load-more footer lead to PagedListLoader, whose two
 * callbacks, set in the constructor, send the request and merge the reply into m_dataArray. The
 * table is then reloaded and reads its rows back from that list. The widgets are created in
 * viewDidLoad(), so code that can run earlier checks them for null. A tapped row pushes the
 * ticket's detail screen by name.
 */
#include "services/KIVTicketsListViewController.h"

#include <QLabel>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVTicketTableViewCell.h"
#include "services/TicketRows.h"
#include "ui/PagedListLoader.h"
#include "ui/SegmentView.h"
#include "platform/widgets/PlainLabel.h"

namespace {
const QColor kOrange(254, 88, 43);
const QColor kGrey(134, 134, 134);
const QColor kTabTitle(147, 147, 147);
const QColor kBackground(247, 247, 247);
} // namespace

KIVTicketsListViewController::KIVTicketsListViewController(QWidget *parent)
    : ViewController(parent)
{
    // The tab is read when the request goes out; a reply for a tab left meanwhile is
    // overtaken by the refresh the tab change starts, and the loader drops it.
    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
            HttpUtil::sharedManager().getPageExhTicket(TicketRows::pageParams(selectedTab(), page), std::move(success),
                                                       std::move(failure));
        },
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
            const std::optional<TicketPage> page = UtilBsn::sharedUtilBsn().getPageExhTicketWithResponseObject(reply);
            // A reply that yields no page, or a page without a list, counts as an empty list: on a
            // refresh it clears the rows and brings up the no-ticket picture, on a further page it
            // adds nothing.
            const QList<ExhTicketDetail> list = page && page->list ? *page->list : QList<ExhTicketDetail>();
            if (mode == PagedListLoader::Refresh) {
                m_dataArray = list;
                showNoData(m_dataArray.isEmpty());
            } else {
                m_dataArray += list;
            }
            if (m_tableView)
                m_tableView->reloadData();
            // Reports the rows held so far, not those of this reply, with the total from the
            // reply: 5 rows held and 3 arriving out of 8 gives 8 and 8. Without a page the total
            // is 0.
            return PagedListLoader::Loaded{m_dataArray.size(), page ? page->total : 0};
        });
}

// Defaulted here, not in the header, because deleting the unique_ptr member needs the complete
// PagedListLoader type.
KIVTicketsListViewController::~KIVTicketsListViewController() = default;

qint64 KIVTicketsListViewController::selectedTab() const
{
    return m_pageSegment ? m_pageSegment->selectedIndex() : qint64(TicketRows::Valid);
}

void KIVTicketsListViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("展会签证"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_pageSegment = new SegmentView(this);
    m_pageSegment->setGeometry(0, 0, W, 44);

    m_tableView = new TableView(TableView::Style::Grouped, this);
    // On the table, shown only while a refresh has returned no ticket.
    m_noDataView = new QWidget(m_tableView);
    m_noDataView->setGeometry(0, 100, W, W);
    m_noDataView->hide();
    auto *picture = new ImageView(m_noDataView);
    picture->setGeometry(100, 0, W - 200, W - 200);
    picture->setImage(Resources::image(QStringLiteral("icon_no_ticket")));
    auto *hint = plainLabel(m_noDataView, QStringLiteral("暂时没有展会的门票"));
    // The hint starts 20 below the picture, which ends at W - 200: for W 375, at 195 against 175.
    hint->setGeometry(12, W - 180, W - 24, 40);
    hint->setAlignment(Qt::AlignCenter);
    QFont font = hint->font();
    font.setPixelSize(13);
    hint->setFont(font);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));

    m_pageSegment->setTitles({QStringLiteral("有效门票"), QStringLiteral("过期门票")});
    m_pageSegment->setHighlightColor(kOrange);
    m_pageSegment->setTitleColor(kTabTitle);

    // The table starts under the 44 high tabs and ends at H - 64, so at 603 on a 667 high screen.
    m_tableView->setGeometry(0, 44, W, H - 108);
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setBackgroundColor(kBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_loader->setTableView(m_tableView);
    m_tableView->addRefreshHeader([this] { loadNewData(); });

    // A tab change reloads page 1 of the other tab; a refresh still out for the tab left
    // is overtaken, so its reply is dropped rather than shown under the new tab.
    m_pageSegment->setSegmentChanged([this](qint64) {
        // A refresh already running belongs to the tab just left, so the loader is asked directly;
        // otherwise the header starts the refresh and its callback calls loadNewData().
        if (m_tableView->isRefreshing())
            loadNewData();
        else
            m_tableView->beginRefreshing();
    });
    m_tableView->beginRefreshing();
    m_tableView->addLoadMoreFooter([this] { loadMoreData(); });

    m_pageSegment->show();
    m_tableView->show();
}

void KIVTicketsListViewController::loadNewData()
{
    m_loader->refresh();
}

void KIVTicketsListViewController::loadMoreData()
{
    m_loader->loadMore();
}

void KIVTicketsListViewController::showNoData(bool show)
{
    if (!m_noDataView || !m_tableView)
        return;
    m_noDataView->setVisible(show);
    if (show)
        m_noDataView->raise();
}

TableViewCell *KIVTicketsListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The cast holds because this method puts nothing but KIVTicketTableViewCell under the "cell"
    // identifier.
    auto *cell = static_cast<KIVTicketTableViewCell *>(table->dequeueReusableCell(QStringLiteral("cell")));
    if (!cell)
        cell = new KIVTicketTableViewCell(QStringLiteral("cell"));
    // Set on reused cells too, which may still wear the other tab's look.
    cell->setExpiredLook(selectedTab() == TicketRows::Expired);
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size()) {
        const ExhTicketDetail &ticket = m_dataArray.at(indexPath.section);
        cell->titleLabel()->setText(ticket.exh_name);
        cell->subtitleLabel()->setText(TicketRows::validityText(ticket, m_timeZone));
        cell->subtitleLabel01()->setText(QStringLiteral("注:此门票请在规定时间内使用，过期作废"));
    }
    return cell;
}

void KIVTicketsListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size())
        ScreenRegistry::push(this, QStringLiteral("KIVTicketDetailViewController"),
                             TicketRows::detailProperties(m_dataArray.at(indexPath.section), selectedTab(), m_timeZone));
    // Runs for an index out of range as well, so the row does not stay selected.
    table->deselectRow(indexPath, true);
}

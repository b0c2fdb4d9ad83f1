/*
 * Shows the exhibitions tied to one enterprise, a page at a time, with one table section per
 * exhibition. operationFlag sets the role: it is sent with the request, picks the title and
 * decides which screen a tapped row opens. PagedListLoader runs the paging through two callbacks
 * from the constructor; one sends the request, the other adds the reply to m_dataArray and reloads
 * the table. The flag and the enterprise id must be set before viewDidLoad(), which starts the
 * first load.
 */
#include "exhibitions/KIVDifferentRoleRelationExhTableViewController.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/PagedListLoader.h"

KIVDifferentRoleRelationExhTableViewController::KIVDifferentRoleRelationExhTableViewController(QWidget *parent)
    : ViewController(parent)
{
    // The callbacks read operationFlag and enterpiseId when a request is sent, not now, so both
    // can be set after construction.
    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
            const QString empty = QStringLiteral("");
            // The page size must be the same for all pages, or rows would repeat or be skipped
            // between them.
            HttpUtil::sharedManager().getPageExh({{QStringLiteral("p.opt"), QString::number(operationFlag)},
                                                  {QStringLiteral("p.id"), QString::number(enterpiseId)},
                                                  {QStringLiteral("p.q.no"), QString::number(page)},
                                                  {QStringLiteral("p.q.size"), QStringLiteral("5")},
                                                  {QStringLiteral("p.q.sort"), empty},
                                                  {QStringLiteral("p.q.ts"), empty},
                                                  {QStringLiteral("p.q.lon"), empty},
                                                  {QStringLiteral("p.q.lat"), empty}},
                                                 std::move(success), std::move(failure));
        },
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
            const std::optional<ExhibitionWithEePage> page = UtilBsn::sharedUtilBsn().getPageExhWithResponseObject(reply);
            // A reply without a page or a list counts as no rows: a refresh then empties the
            // table, while loading more leaves it as it was.
            const QList<Exhibition4ListWithEe> list = page && page->list ? *page->list : QList<Exhibition4ListWithEe>();
            if (mode == PagedListLoader::Refresh)
                m_dataArray = list;
            else
                m_dataArray += list;
            if (m_tableView)
                m_tableView->reloadData();
            // Reports the rows held so far, not those of this page: after a refresh with 5 rows
            // and a further page of 3 it gives 8, next to the total from the reply.
            return PagedListLoader::Loaded{m_dataArray.size(), page ? page->total : 0};
        });
}

KIVDifferentRoleRelationExhTableViewController::~KIVDifferentRoleRelationExhTableViewController() = default;

bool KIVDifferentRoleRelationExhTableViewController::isLoading() const
{
    return m_loader->isLoading();
}

void KIVDifferentRoleRelationExhTableViewController::viewDidLoad()
{
    if (operationFlag == Attended)
        setTitle(QStringLiteral("参加过的展会"));
    else if (operationFlag == Hosted)
        setTitle(QStringLiteral("主办过的展会"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Done before the first refresh, so the loader already has its table when that load starts.
    m_loader->setTableView(m_tableView);
    m_tableView->addLoadMoreFooter([this] { loadMoreData(); });
    m_tableView->show();
    if (knownRole())
        m_loader->refresh();
}

void KIVDifferentRoleRelationExhTableViewController::loadMoreData()
{
    // Without a known role no request goes out, so no reply would end the footer's loading state;
    // it is ended here instead.
    if (knownRole())
        m_loader->loadMore();
    else if (m_tableView)
        m_tableView->endLoadingMore();
}

TableViewCell *KIVDifferentRoleRelationExhTableViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const bool inList = indexPath.section >= 0 && indexPath.section < m_dataArray.size();
    // The pointer leads into m_dataArray and is good only until the next reply changes that list;
    // a section outside the list passes null.
    return ExhibitionRows::timedCell(table, inList ? &m_dataArray.at(indexPath.section) : nullptr, m_timeZone);
}

void KIVDifferentRoleRelationExhTableViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size()) {
        const Exhibition4ListWithEe &row = m_dataArray.at(indexPath.section);
        // The two roles use different ids of the same row: ee_id for the exhibitor's page, lId for
        // the exhibition itself.
        if (operationFlag == Attended)
            ScreenRegistry::push(this, QStringLiteral("KIVExhibitorDetailViewController"),
                                 {{QStringLiteral("ee_id"), row.ee_id},
                                  {QStringLiteral("enterprise_id"), 0},
                                  {QStringLiteral("from_user_id"), 0}});
        else if (operationFlag == Hosted)
            ScreenRegistry::push(this, QStringLiteral("KIVSceneViewController"), {{QStringLiteral("exhibitionId"), row.lId}});
    }
    // Runs whether or not a screen was opened, so the row does not stay selected.
    table->deselectRow(indexPath, true);
}

/*
 * Fetches the followed exhibitions and shows them as table sections of one row. The constructor
 * makes the loader, viewDidLoad makes the table and joins the two, and viewWillAppear sends the
 * request. A reply replaces m_dataArray, which the row callbacks index by section, and a tap opens
 * the scene screen with that exhibition's lId.
 */
#include "exhibitions/KIVFavorExhTableViewController.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/PagedListLoader.h"

KIVFavorExhTableViewController::KIVFavorExhTableViewController(QWidget *parent)
    : ViewController(parent)
{
    // One request gives the whole list ("p.ts" 0 every time); a refused reply keeps the rows.
    m_loader = std::make_unique<PagedListLoader>(
        [](PagedListLoader::Mode, int, HttpSuccess success, HttpFailure failure) {
            HttpUtil::sharedManager().listExhFavor({{QStringLiteral("p.ts"), QStringLiteral("0")}}, std::move(success),
                                                   std::move(failure));
        },
        [this](PagedListLoader::Mode, const QJsonObject &reply) {
            // The loader exists from construction but the table only from viewDidLoad, hence the
            // null check before the reload.
            m_dataArray = UtilBsn::sharedUtilBsn().getListExhFavorWithResponseObject(reply).value_or(QList<Exhibition4List>());
            if (m_tableView)
                m_tableView->reloadData();
            return PagedListLoader::Loaded{m_dataArray.size(), std::nullopt};
        });
}

// Placed here because the unique_ptr must see the full PagedListLoader to delete it.
KIVFavorExhTableViewController::~KIVFavorExhTableViewController() = default;

// Can be asked before the view loads, as the constructor has already made the loader.
bool KIVFavorExhTableViewController::isLoading() const
{
    return m_loader->isLoading();
}

void KIVFavorExhTableViewController::viewDidLoad()
{
    setTitle(QStringLiteral("关注的展会"));
    setAutoFillBackground(true);
    // Starts from the page's own palette so that only the Window role changes, the one the
    // auto-filled background is painted with.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_loader->setTableView(m_tableView);
    m_tableView->show();
}

// The request is sent from here and not from viewDidLoad, so coming back to the page also renews
// the list.
void KIVFavorExhTableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    netRequestListExhFavor();
}

void KIVFavorExhTableViewController::netRequestListExhFavor()
{
    m_loader->refresh();
}

TableViewCell *KIVFavorExhTableViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The section is the list index, as each section has one row: with 3 exhibitions, sections 0
    // to 2 give a record and section 3 gives a null pointer.
    const bool inList = indexPath.section >= 0 && indexPath.section < m_dataArray.size();
    return ExhibitionRows::timedCell(table, inList ? &m_dataArray.at(indexPath.section) : nullptr, m_timeZone);
}

void KIVFavorExhTableViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // A section outside the list opens nothing, but the row is still deselected below.
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size())
        ScreenRegistry::push(this, QStringLiteral("KIVSceneViewController"),
                             {{QStringLiteral("exhibitionId"), m_dataArray.at(indexPath.section).lId}});
    table->deselectRow(indexPath, true);
}

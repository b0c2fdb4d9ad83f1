/*
 * Fetches the categories of one exhibition and lists them as tappable rows. viewDidLoad builds the
 * loader and the table, ties them together and starts the first refresh; a reply replaces
 * m_dataArray and reloads the table, whose callbacks read that list by row. A tap passes the
 * exhibition id and the category's lId on to the next screen.
 */
#include "exhibitions/KIVExhibitionTypeListViewController.h"

#include <QLabel>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/PagedListLoader.h"

namespace {
const QString kCellId = QStringLiteral("sliderCell");
} // namespace

KIVExhibitionTypeListViewController::KIVExhibitionTypeListViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVExhibitionTypeListViewController::~KIVExhibitionTypeListViewController() = default;

void KIVExhibitionTypeListViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("展商分类"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_dataArray.clear();

    // Both callbacks ignore the mode, and the request ignores the page number too: it carries p.id
    // alone, and the reply is taken as the whole list. m_exhibitionId is read when a request goes
    // out, so an id of 12 set beforehand is sent as "12".
    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int, HttpSuccess success, HttpFailure failure) {
            HttpUtil::sharedManager().getListExhibitionType(
                HttpParams{{QStringLiteral("p.id"), QString::number(m_exhibitionId)}}, std::move(success), std::move(failure));
        },
        [this](PagedListLoader::Mode, const QJsonObject &reply) {
            // Replaced, not appended to, so a repeated refresh cannot double the rows. The reload
            // has to follow, since the row count comes from this list.
            m_dataArray = UtilBsn::sharedUtilBsn().getListExhibitionTypeWithResponseObject(reply);
            m_tableView->reloadData();
            return PagedListLoader::Loaded{m_dataArray.size(), std::nullopt};
        });

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_loader->setTableView(m_tableView);
    // The table keeps the handler, so it holds a guarded pointer, which turns null once the page
    // is destroyed.
    QPointer<KIVExhibitionTypeListViewController> self(this);
    m_tableView->addRefreshHeader([self] {
        if (self)
            self->loadNewData();
    });
    // Comes last because the refresh handler needs the loader, and the loader's reply callback
    // uses m_tableView without a null check.
    m_tableView->beginRefreshing();
    m_tableView->show();
}

void KIVExhibitionTypeListViewController::loadNewData()
{
    m_loader->refresh();
}

TableViewCell *KIVExhibitionTypeListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        cell->textLabel()->setFont(ExhibitionStyle::systemFont(16));
        cell->textLabel()->setTextFormat(Qt::PlainText);
    }
    if (indexPath.row >= 0 && indexPath.row < m_dataArray.size())
        cell->textLabel()->setText(m_dataArray.at(indexPath.row).name);
    return cell;
}

void KIVExhibitionTypeListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return;
    ScreenRegistry::push(this, QStringLiteral("KIVExhibitionRelationListViewController"),
                         {{QStringLiteral("operationFlag"), 4},
                          {QStringLiteral("exhibitionId"), m_exhibitionId},
                          {QStringLiteral("exhType"), m_dataArray.at(indexPath.row).lId}});
    table->reloadData();
}

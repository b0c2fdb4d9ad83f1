/*
 * Shows a paged exhibition list whose rows, page number and last page are kept by
 * ExhibitionListSource; the screen itself supplies the request parameters, the table and the time
 * zone. The constructor gives the source a function that builds the parameters for a page number,
 * and viewDidLoad attaches the table before it starts the first refresh. loadNewData and
 * loadMoreData act through the table, so they may be called only after viewDidLoad has created it.
 */
#include "exhibitions/KIVExhibitionTableViewController.h"

#include "exhibitions/ExhibitionListSource.h"
#include "exhibitions/ExhibitionStyle.h"

KIVExhibitionTableViewController::KIVExhibitionTableViewController(QWidget *parent)
    : ViewController(parent)
    , m_source(std::make_unique<ExhibitionListSource>([this](int page) {
        // A refresh (the pull, too) always starts over without a keyword.
        if (page == 1)
            m_keyWords = QStringLiteral("");
        // The plain keyword, not a JSON query.
        HttpParams params = ExhibitionRows::searchParams(Query4Exh{}, page, kPageSize);
        // Page 1 has just emptied m_keyWords, while page 2 and later send whatever it holds when
        // they are requested.
        params.insert(QStringLiteral("p.q.k"), m_keyWords);
        return params;
    }))
{
}

KIVExhibitionTableViewController::~KIVExhibitionTableViewController() = default;

const QList<Exhibition4List> &KIVExhibitionTableViewController::dataArray() const
{
    return m_source->rows();
}

const std::optional<ExhibitionPage> &KIVExhibitionTableViewController::exhPage() const
{
    return m_source->lastPage();
}

int KIVExhibitionTableViewController::pageIndex() const
{
    return m_source->loader().pageIndex();
}

void KIVExhibitionTableViewController::viewDidLoad()
{
    // The table is the whole page.
    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(rect());
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    m_source->attach(m_tableView, true, true);
    // The first page loads once the list is on screen.
    loadNewData();
}

void KIVExhibitionTableViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A resize can come before viewDidLoad has created the table, hence the test.
    if (m_tableView)
        m_tableView->setGeometry(rect());
}

void KIVExhibitionTableViewController::loadNewData()
{
    m_tableView->beginRefreshing();
}

void KIVExhibitionTableViewController::loadMoreData()
{
    m_tableView->beginLoadingMore();
}

TableViewCell *KIVExhibitionTableViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    return m_source->cell(table, indexPath, QStringLiteral("cell"), m_timeZone, ExhibitionRows::PavilionLine::PavilionOnly);
}

void KIVExhibitionTableViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // A tap opens nothing here; the row only loses its highlight again.
    table->deselectRow(indexPath, true);
}

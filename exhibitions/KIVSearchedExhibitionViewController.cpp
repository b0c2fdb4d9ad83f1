/*
 * Lists the exhibitions that match one query, with one table section per exhibition. The source
 * object holds the rows, the loader and the cell building, while the controller supplies the
 * request parameters and answers the table from the source's rows. The query has to be in place
 * before viewDidLoad, which attaches the table to the source and then starts the load.
 */
#include "exhibitions/KIVSearchedExhibitionViewController.h"

#include <QJsonObject>

#include "core/model/RecordMapper.h"
#include "exhibitions/ExhibitionListSource.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"

// The lambda reads m_q4e when it is called, not when it is made, so a query set after construction
// still reaches the request.
KIVSearchedExhibitionViewController::KIVSearchedExhibitionViewController(QWidget *parent)
    : ViewController(parent)
    , m_source(std::make_unique<ExhibitionListSource>(
          [this](int page) { return ExhibitionRows::searchParams(m_q4e, page, kPageSize); }))
{
}

// Defined here because the header only forward-declares ExhibitionListSource, and unique_ptr needs
// the complete type to delete it.
KIVSearchedExhibitionViewController::~KIVSearchedExhibitionViewController() = default;

QVariantMap KIVSearchedExhibitionViewController::queryProperty(const Query4Exh &query)
{
    return RecordMapper::toJson(query).toVariantMap();
}

Query4Exh KIVSearchedExhibitionViewController::queryFromProperty(const QVariant &property)
{
    Query4Exh query = RecordMapper::fromJson<Query4Exh>(QJsonObject::fromVariantMap(property.toMap()));
    if (query.k.isNull())
        query.k = QStringLiteral("");
    return query;
}

const QList<Exhibition4List> &KIVSearchedExhibitionViewController::dataArray() const
{
    return m_source->rows();
}

const std::optional<ExhibitionPage> &KIVSearchedExhibitionViewController::exhPage() const
{
    return m_source->lastPage();
}

bool KIVSearchedExhibitionViewController::isLoading() const
{
    return m_source->loader().isLoading();
}

void KIVSearchedExhibitionViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("展会"));

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();

    // Neither pull-to-refresh nor load-more: one page of every match.
    m_source->attach(m_tableView, false, false);
    netRequestSearchExhibition();
}

void KIVSearchedExhibitionViewController::netRequestSearchExhibition()
{
    m_source->loader().refresh();
}

TableViewCell *KIVSearchedExhibitionViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    return m_source->cell(table, indexPath, QStringLiteral("sliderCell"), m_timeZone, ExhibitionRows::PavilionLine::WithCity);
}

void KIVSearchedExhibitionViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Each section holds a single row, so the section number, not the row number, is the index
    // into the source.
    const Exhibition4List *row = m_source->rowAt(indexPath.section);
    if (row && ExhibitionStatus::isKnown(row->status))
        ScreenRegistry::push(this, QStringLiteral("KIVSceneViewController"), {{QStringLiteral("exhibitionId"), row->lId}});
    // Runs for a row that opens nothing too, so such a row does not stay highlighted.
    table->deselectRow(indexPath, true);
}

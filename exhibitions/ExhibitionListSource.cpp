/*
 * Keeps the rows of one list in step with a paged loader. Each reply body is parsed into a page,
 * whose rows replace or extend the kept ones; then the table reloads and the loader learns how
 * many rows are held and how many exist. Cells are filled on demand from those rows, one section
 * per row. Until a table is attached, replies still change the rows but nothing is redrawn.
 */
#include "exhibitions/ExhibitionListSource.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/widgets/TableView.h"

// The reply handler captures this, so the object must stay at one address while the loader can
// call it. m_loader is declared last, so the members the handler touches are built before it and
// destroyed after it.
ExhibitionListSource::ExhibitionListSource(PageParams pageParams)
    : m_loader(
          [pageParams = std::move(pageParams)](PagedListLoader::Mode, int page, HttpBodySuccess success,
                                               HttpFailure failure) {
              HttpUtil::sharedManager().searchExhibitionBody(pageParams(page), std::move(success), std::move(failure));
          },
          // The rows are read straight from the reply body.
          PagedListLoader::reading([](const QByteArray &body) { return UtilBsn::sharedUtilBsn().searchExhibitionFromReplyBody(body); },
                                   [this](PagedListLoader::Mode mode, std::optional<ExhibitionPage> &page) {
              m_lastPage = std::move(page);
              // A page that arrives without a list counts as no rows: a refresh then empties the
              // list, and a further page adds nothing.
              const QList<Exhibition4List> rows = m_lastPage && m_lastPage->list ? *m_lastPage->list : QList<Exhibition4List>();
              if (mode == PagedListLoader::Refresh)
                  m_rows = rows;
              else
                  m_rows += rows;
              if (m_table)
                  m_table->reloadData();
              // The count covers all kept rows, not just this page: 5 kept plus 5 more out of 12
              // report 10 and 12.
              return PagedListLoader::Loaded{m_rows.size(), m_lastPage ? m_lastPage->total : 0};
          }))
{
    // A refused page keeps the rows and says why.
}

void ExhibitionListSource::attach(TableView *table, bool refreshHeader, bool loadMoreFooter)
{
    m_table = table;
    m_loader.setTableView(table);
    if (refreshHeader)
        table->addRefreshHeader([this] { m_loader.refresh(); });
    if (loadMoreFooter)
        table->addLoadMoreFooter([this] { m_loader.loadMore(); });
}

const Exhibition4List *ExhibitionListSource::rowAt(int section) const
{
    // The pointer leads into m_rows and holds only until the next reply changes the list.
    return section >= 0 && section < m_rows.size() ? &m_rows[section] : nullptr;
}

TableViewCell *ExhibitionListSource::cell(TableView *table, const IndexPath &indexPath, const QString &reuseIdentifier,
                                          const QTimeZone &zone, ExhibitionRows::PavilionLine pavilion) const
{
    // The cast is unchecked, so the identifier must be used in this table for this cell class
    // alone.
    auto *cell = static_cast<KIVExhibitionTableViewCell *>(table->dequeueReusableCell(reuseIdentifier));
    if (!cell)
        cell = new KIVExhibitionTableViewCell(reuseIdentifier);
    if (const Exhibition4List *row = rowAt(indexPath.section))
        ExhibitionRows::fillSearchedCell(cell, *row, zone, pavilion);
    return cell;
}

#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

#include "core/model/Records.h"
#include "core/net/HttpTypes.h"
#include "exhibitions/ExhibitionRows.h"
#include "platform/widgets/TableView.h"
#include "ui/PagedListLoader.h"

// The rows of one exhibition list, filled page by page from "/searchExhibition" through a
// paged-list loader, and the row cells that show them.
class ExhibitionListSource
{
public:
    // The form of one page, counted from 1.
    using PageParams = std::function<HttpParams(int page)>;

    explicit ExhibitionListSource(PageParams pageParams);

    // Lets the loader drive the table's controls; the header and footer (when asked for)
    // load through it.
    void attach(TableView *table, bool refreshHeader, bool loadMoreFooter);

    PagedListLoader &loader() { return m_loader; }
    const PagedListLoader &loader() const { return m_loader; }
    const QList<Exhibition4List> &rows() const { return m_rows; }
    const std::optional<ExhibitionPage> &lastPage() const { return m_lastPage; }

    // The row of a section (one exhibition per section), or nothing past the end.
    const Exhibition4List *rowAt(int section) const;
    // A search-style row cell for a section, reused by identifier.
    TableViewCell *cell(TableView *table, const IndexPath &indexPath, const QString &reuseIdentifier,
                        const QTimeZone &zone, ExhibitionRows::PavilionLine pavilion) const;

private:
    QList<Exhibition4List> m_rows;
    std::optional<ExhibitionPage> m_lastPage;
    QPointer<TableView> m_table;
    PagedListLoader m_loader;
};

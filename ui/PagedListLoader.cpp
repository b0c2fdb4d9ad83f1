#include "ui/PagedListLoader.h"

#include "platform/widgets/TableView.h"

PagedListLoader::PagedListLoader(int pageSize)
    : m_pageSize(pageSize > 0 ? pageSize : 1)
{
}

void PagedListLoader::bindTable(TableView *table)
{
    m_table = table;
}

std::optional<PagedListLoader::Ticket> PagedListLoader::begin(Mode mode)
{
    if (mode == Mode::LoadMore) {
        if (m_atEnd || m_loadingMore || m_refreshing) {
            // A footer the table started by itself must not keep spinning.
            if (m_table && m_table->isLoadingMore())
                m_table->endLoadingMore();
            if (m_table && m_atEnd)
                m_table->setNoMoreData(true);
            return std::nullopt;
        }
        m_loadingMore = true;
        return Ticket{mode, m_pageIndex + 1, m_generation};
    }
    ++m_generation;
    m_loadingMore = false;
    m_refreshing = true;
    if (m_table && m_table->isLoadingMore())
        m_table->endLoadingMore();
    return Ticket{mode, 1, m_generation};
}

bool PagedListLoader::isCurrent(const Ticket &ticket) const
{
    if (ticket.generation != m_generation)
        return false;
    return ticket.mode == Mode::Refresh ? m_refreshing : m_loadingMore;
}

void PagedListLoader::succeeded(const Ticket &ticket, qsizetype rowCount, qsizetype pageRows, qint64 total)
{
    if (!isCurrent(ticket))
        return;
    m_pageIndex = ticket.page;
    m_atEnd = (total > 0 && rowCount >= total) || pageRows < m_pageSize;
    finish(ticket);
    if (m_table)
        m_table->setNoMoreData(m_atEnd);
}

void PagedListLoader::failed(const Ticket &ticket)
{
    if (!isCurrent(ticket))
        return;
    finish(ticket);
}

void PagedListLoader::invalidate()
{
    ++m_generation;
    if (m_refreshing && m_table)
        m_table->endRefreshing();
    if (m_loadingMore && m_table)
        m_table->endLoadingMore();
    m_refreshing = false;
    m_loadingMore = false;
}

void PagedListLoader::finish(const Ticket &ticket)
{
    if (ticket.mode == Mode::Refresh) {
        m_refreshing = false;
        if (m_table)
            m_table->endRefreshing();
    } else {
        m_loadingMore = false;
        if (m_table)
            m_table->endLoadingMore();
    }
}

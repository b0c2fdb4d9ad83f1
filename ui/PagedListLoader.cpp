#include "ui/PagedListLoader.h"

#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/widgets/TableView.h"

PagedListLoader::PagedListLoader(Send send, Take take)
    : m_send(std::move(send))
    , m_take(std::move(take))
    , m_self(std::make_shared<PagedListLoader *>(this))
{
}

PagedListLoader::~PagedListLoader() = default;

void PagedListLoader::attach(TableView *table, bool refreshHeader, bool loadMoreFooter)
{
    m_table = table;
    m_hasHeader = table && refreshHeader;
    m_hasFooter = table && loadMoreFooter;
    const std::weak_ptr<PagedListLoader *> weak = m_self;
    if (m_hasHeader) {
        table->addRefreshHeader([weak] {
            if (const auto self = weak.lock())
                (*self)->fetch(Refresh);
        });
    }
    if (m_hasFooter) {
        table->addLoadMoreFooter([weak] {
            if (const auto self = weak.lock())
                (*self)->fetch(LoadMore);
        });
    }
}

void PagedListLoader::refresh()
{
    if (m_hasHeader && m_table)
        m_table->beginRefreshing();
    else
        fetch(Refresh);
}

void PagedListLoader::loadMore()
{
    if (m_hasFooter && m_table)
        m_table->beginLoadingMore();
    else
        fetch(LoadMore);
}

void PagedListLoader::fetch(Mode mode)
{
    if (mode == LoadMore && (m_loading || m_complete)) {
        // One page at a time (a refresh under way gives the rows the next page would
        // follow), and none after the last.
        endLoading(LoadMore);
        return;
    }
    if (mode == Refresh) {
        ++m_generation;
        if (m_loading == LoadMore)
            endLoading(LoadMore);
        if (m_hasFooter && m_table)
            m_table->setNoMoreData(false);
    }
    m_loading = mode;
    const int page = mode == Refresh ? 1 : m_pageIndex + 1;
    const int generation = m_generation;
    const std::weak_ptr<PagedListLoader *> weak = m_self;
    m_send(page, [weak, mode, page, generation](const std::optional<QJsonObject> &reply) {
        if (const auto self = weak.lock())
            (*self)->finish(mode, page, generation, reply);
    });
}

void PagedListLoader::finish(Mode mode, int page, int generation, const std::optional<QJsonObject> &reply)
{
    if (generation != m_generation || m_loading != mode)
        return;
    m_loading.reset();
    endLoading(mode);
    bool accepted = false;
    if (reply) {
        const int code = replyCode(*reply);
        if (code == kReplyCodeSuccess) {
            const Listed listed = m_take(*reply, mode);
            m_pageIndex = page;
            accepted = true;
            m_complete = listed.rows >= listed.total;
            if (m_hasFooter && m_table)
                m_table->setNoMoreData(m_complete);
        } else {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(*reply));
        }
    }
    if (m_table)
        m_table->reloadData();
    if (onFinished)
        onFinished(mode, accepted);
}

void PagedListLoader::endLoading(Mode mode)
{
    if (!m_table)
        return;
    if (mode == Refresh && m_hasHeader)
        m_table->endRefreshing();
    else if (mode == LoadMore && m_hasFooter)
        m_table->endLoadingMore();
}

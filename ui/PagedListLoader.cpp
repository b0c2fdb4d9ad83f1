/*
 * Requests list pages and keeps the page number, row count and end-of-list state for a table. Both
 * refresh() and loadMore() go through send(), which stamps each request with a serial; the
 * handlers come back to replied() or failed(), which ignore a serial that is not the latest. Only
 * an accepted reply moves the page and the row count, so a refused or failed page can be asked for
 * again.
 */
#include "ui/PagedListLoader.h"

#include <QDebug>

#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "platform/widgets/TableView.h"

// m_self is the only lasting strong reference. The handlers hold weak ones, so their lock() fails
// once the loader is destroyed.
PagedListLoader::PagedListLoader(Send send, Apply apply)
    : m_send(std::move(send))
    , m_apply(std::move(apply))
    , m_refused([](int code, const QString &desc) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, desc);
    })
    , m_self(std::make_shared<PagedListLoader *>(this))
{
}

// Delegates to share the default refusal alert and m_self. m_send stays empty, and send() takes
// the body route because m_sendBody is set.
PagedListLoader::PagedListLoader(SendBody send, ReadBody read)
    : PagedListLoader(Send(), Apply())
{
    m_sendBody = std::move(send);
    m_read = std::move(read);
}

void PagedListLoader::setTableView(TableView *table)
{
    m_table = table;
}

void PagedListLoader::refresh()
{
    // A load-more still out is overtaken: its footer stops now, its reply will be dropped.
    if (m_pending == LoadMore)
        endControl(LoadMore);
    if (m_table)
        m_table->setNoMoreData(false);
    // Cleared before the reply, so after a failed refresh load-more can go on from the last page
    // received.
    m_complete = false;
    send(Refresh, 1);
}

void PagedListLoader::loadMore()
{
    // The optional tests for a value being present, so a pending Refresh counts although its enum
    // value is 0. A load-more still out counts too.
    if (m_pending || m_complete) {
        endControl(LoadMore);
        if (m_complete && m_table)
            m_table->setNoMoreData(true);
        return;
    }
    send(LoadMore, m_pageIndex + 1);
}

void PagedListLoader::send(Mode mode, int page)
{
    const int serial = ++m_serial;
    // Set before the request goes out, so a handler that runs at once finds the state it has to
    // clear.
    m_pending = mode;
    std::weak_ptr<PagedListLoader *> self = m_self;
    HttpFailure failure = [self, serial, mode](HttpOperation *, const HttpError &error) {
        qDebug() << "Error:" << error.message;
        if (auto alive = self.lock())
            (*alive)->failed(serial, mode);
    };
    if (!m_sendBody) {
        m_send(
            mode, page,
            [self, serial, mode, page](HttpOperation *, const QJsonObject &reply) {
                if (auto alive = self.lock())
                    (*alive)->replied(serial, mode, page, reply, [alive, &reply](Mode m) { return (*alive)->m_apply(m, reply); });
            },
            std::move(failure));
        return;
    }
    // The records read from the body wait here for the success handler, which runs next.
    auto apply = std::make_shared<std::function<Loaded(Mode)>>();
    // The reader is copied into the handler, so parsing does not need the loader; only applying
    // the records does.
    HttpBodySuccess success{[read = m_read, apply](const QByteArray &body) -> std::optional<QJsonObject> {
                                std::optional<ReadPage> readPage = read(body);
                                if (!readPage)
                                    return std::nullopt;
                                *apply = std::move(readPage->apply);
                                return std::move(readPage->envelope);
                            },
                            [self, serial, mode, page, apply](HttpOperation *, const QJsonObject &envelope) {
                                if (auto alive = self.lock())
                                    (*alive)->replied(serial, mode, page, envelope, *apply);
                            }};
    m_sendBody(mode, page, std::move(success), std::move(failure));
}

void PagedListLoader::replied(int serial, Mode mode, int page, const QJsonObject &envelope,
                              const std::function<Loaded(Mode mode)> &apply)
{
    // Tested first, because a late reply must not clear the m_pending of the request that overtook
    // it.
    if (serial != m_serial)
        return;
    m_pending.reset();
    endControl(mode);
    const int code = replyCode(envelope);
    if (code != kReplyCodeSuccess) {
        if (m_refused)
            m_refused(code, replyDesc(envelope));
        return;
    }
    // With a total of 45, 20 rows leave the list open and 45 end it; a load-more that stays at 40
    // ends it as well.
    const qint64 before = mode == Refresh ? 0 : m_rows;
    const Loaded loaded = apply(mode);
    m_pageIndex = page;
    m_rows = loaded.rows;
    // A page that adds nothing ends the list too, whatever total the back end names.
    m_complete = !loaded.total || loaded.rows >= *loaded.total || (mode == LoadMore && loaded.rows <= before);
    if (m_table)
        m_table->setNoMoreData(m_complete);
}

// The page number stays as it was, so the next loadMore() asks for the same page again.
void PagedListLoader::failed(int serial, Mode mode)
{
    if (serial != m_serial)
        return;
    m_pending.reset();
    endControl(mode);
}

void PagedListLoader::endControl(Mode mode)
{
    if (!m_table)
        return;
    if (mode == Refresh)
        m_table->endRefreshing();
    else
        m_table->endLoadingMore();
}

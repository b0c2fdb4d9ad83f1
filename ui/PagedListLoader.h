#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/net/HttpTypes.h"

class TableView;

// The one paged-list loader of the app: every paged list uses it (a branch that grew a loader
// of its own switches its lists to this one and drops the other).
//
// Loads a list page by page for a table with a pull-to-refresh header and/or a load-more
// footer. A refresh asks for page 1 and a load-more for the page after the last one
// received; the page moves on only when a reply with "code" 0 arrives. A reply with another
// code, or a failed connection, keeps the rows and only ends the header or footer. Loading
// stops once the list holds the reply's "total". Only the newest request counts: the reply
// of a request overtaken by a newer one is dropped.
class PagedListLoader
{
public:
    enum Mode { Refresh = 0, LoadMore = 1 };

    // Sends the request of one page (counted from 1) with the handlers to give the back-end
    // client.
    using Send = std::function<void(Mode mode, int page, HttpSuccess success, HttpFailure failure)>;
    // What the list holds after a reply: its rows and the total the reply names (none: the
    // list is complete with this reply).
    struct Loaded
    {
        qint64 rows = 0;
        std::optional<qint64> total;
    };
    // Takes a reply whose "code" is 0: replaces (Refresh) or extends (LoadMore) the rows and
    // reloads the table.
    using Apply = std::function<Loaded(Mode mode, const QJsonObject &reply)>;
    // Told of a reply with a non-zero "code" (the rows stay); by default the business-error
    // alert shows its "desc".
    using Refused = std::function<void(int code, const QString &desc)>;

    PagedListLoader(Send send, Apply apply);

    // The same for a long list read straight from the reply body: the request hands the body
    // to `read`, which makes the page's records as the network layer checks the reply and
    // gives the envelope with the way to apply them (run as Apply would be).
    using SendBody = std::function<void(Mode mode, int page, HttpBodySuccess success, HttpFailure failure)>;
    struct ReadPage
    {
        QJsonObject envelope;
        std::function<Loaded(Mode mode)> apply;
    };
    // None when the body is no reply (the request then fails as malformed).
    using ReadBody = std::function<std::optional<ReadPage>(const QByteArray &body)>;
    PagedListLoader(SendBody send, ReadBody read);

    // A ReadBody from a body converter (`convert(body)` giving an optional ReplyRecords, as
    // UtilBsn's `...FromReplyBody`) and `apply(mode, records)` giving Loaded.
    template <class Convert, class ApplyRecords>
    static ReadBody reading(Convert convert, ApplyRecords apply)
    {
        return [convert, apply](const QByteArray &body) -> std::optional<ReadPage> {
            auto read = convert(body);
            if (!read)
                return std::nullopt;
            auto records = std::make_shared<decltype(read->records)>(std::move(read->records));
            return ReadPage{std::move(read->envelope), [apply, records](Mode mode) { return apply(mode, *records); }};
        };
    }

    // The table whose header and footer follow the requests; it may be set later or never.
    void setTableView(TableView *table);
    void setRefused(Refused refused) { m_refused = std::move(refused); }

    void refresh();
    // Sends nothing (and ends the footer) while a refresh is out or the list is complete.
    void loadMore();

    // The last page received, 0 before the first.
    int pageIndex() const { return m_pageIndex; }
    bool isComplete() const { return m_complete; }
    bool isLoading() const { return m_pending.has_value(); }

private:
    void replied(int serial, Mode mode, int page, const QJsonObject &envelope,
                 const std::function<Loaded(Mode mode)> &apply);
    void failed(int serial, Mode mode);
    void endControl(Mode mode);
    void send(Mode mode, int page);

    Send m_send;
    Apply m_apply;
    SendBody m_sendBody;
    ReadBody m_read;
    Refused m_refused;
    QPointer<TableView> m_table;
    // Handlers outlive the loader only as far as this flag says.
    std::shared_ptr<PagedListLoader *> m_self;
    int m_serial = 0;
    std::optional<Mode> m_pending;
    int m_pageIndex = 0;
    qint64 m_rows = 0;
    bool m_complete = false;
};

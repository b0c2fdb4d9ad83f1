#pragma once

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class TableView;

// Drives one paged list against the back end: which page to ask for, which replies still
// count, and the table's pull-to-refresh header and load-more footer.
//
// A refresh asks for page 1 and replaces the rows; a load-more asks for the page after the
// last one received and appends. The page moves on only with a reply whose "code" is 0; a
// refused reply shows its "desc" and changes nothing; a lost connection only ends the
// loading state (the client has already shown the network alert). A refresh drops the
// replies of every request sent before it. Once the listed rows reach the reply's "total"
// the footer says so and asks for nothing more.
class PagedListLoader
{
public:
    enum Mode { Refresh = 0, LoadMore = 1 };

    // Called once per request with the reply, or with nothing when the request failed.
    using Done = std::function<void(const std::optional<QJsonObject> &reply)>;
    // Sends the request of one page, counted from 1.
    using Send = std::function<void(int page, Done done)>;
    // What a list holds after taking a page.
    struct Listed
    {
        qsizetype rows = 0;
        qint64 total = 0;
    };
    // Takes a code-0 reply into the screen's rows: replaces them on a refresh, appends on a
    // load-more.
    using Take = std::function<Listed(const QJsonObject &reply, Mode mode)>;

    PagedListLoader(Send send, Take take);
    ~PagedListLoader();
    PagedListLoader(const PagedListLoader &) = delete;
    PagedListLoader &operator=(const PagedListLoader &) = delete;

    // Puts the header and/or footer on the table; their actions load through this loader.
    // Without a table (or without those controls) the loader still pages on request.
    void attach(TableView *table, bool refreshHeader, bool loadMoreFooter);

    // As a pull or a scroll to the end would: through the table's control when it has one.
    void refresh();
    void loadMore();

    // The last page received (0 before the first).
    int pageIndex() const { return m_pageIndex; }
    bool isLoading() const { return m_loading.has_value(); }
    // Runs after every reply or failure that still counts.
    std::function<void(Mode mode, bool accepted)> onFinished;

private:
    void fetch(Mode mode);
    void finish(Mode mode, int page, int generation, const std::optional<QJsonObject> &reply);
    void endLoading(Mode mode);

    Send m_send;
    Take m_take;
    QPointer<TableView> m_table;
    bool m_hasHeader = false;
    bool m_hasFooter = false;
    int m_pageIndex = 0;
    // The listed rows reached the last reply's total.
    bool m_complete = false;
    int m_generation = 0;
    // The request of the current generation still awaited.
    std::optional<Mode> m_loading;
    // Replies that arrive after the loader is gone are dropped.
    std::shared_ptr<PagedListLoader *> m_self;
};

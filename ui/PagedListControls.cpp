/*
 * Hooks a table's header and footer to two callbacks, testing the owner through a QPointer that
 * turns null on its deletion.
 */
#include "ui/PagedListControls.h"

#include <QPointer>

#include "platform/widgets/TableView.h"

void PagedListControls::attach(TableView *table, QObject *owner, std::function<void()> refresh, std::function<void()> loadMore)
{
    QPointer<QObject> guard(owner);
    table->addRefreshHeader([guard, refresh = std::move(refresh)] {
        if (guard)
            refresh();
    });
    table->addLoadMoreFooter([guard, loadMore = std::move(loadMore)] {
        if (guard)
            loadMore();
    });
    // Comes last, so the header's action is in place when refreshing begins.
    table->beginRefreshing();
}

#pragma once

#include <functional>

class QObject;
class TableView;

// The controls of a paged list: a pull-to-refresh header and a load-more footer whose
// actions run only while their owner lives; the first refresh begins once the table shows.
namespace PagedListControls {
void attach(TableView *table, QObject *owner, std::function<void()> refresh, std::function<void()> loadMore);
} // namespace PagedListControls

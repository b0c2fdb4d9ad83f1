#pragma once

#include <QList>

#include <optional>

// A page of a paged list: rows that the whole query matches, the back end's time stamp
// and the rows of this page, of the element class the page names.
template <class T>
struct BasePage
{
    qint64 total = 0;
    qint64 ts = 0;
    std::optional<QList<T>> list;
};

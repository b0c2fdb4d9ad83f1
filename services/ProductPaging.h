#pragma once

#include <QString>

#include <optional>

// What the product pager does with a swipe and with a description's height, without widgets.
namespace ProductPaging {
enum class Swipe { Next, Previous };

struct Move
{
    std::optional<int> index; // the product to load, when the swipe moves
    QString hint;             // the text hint shown instead
};

// A swipe from the product at `index` (from 0) of `total`: nothing at all while the total
// is unknown (0), a hint at either end, else the neighbour.
Move move(int index, int total, Swipe swipe);

// The description row's height for a reported one: a number that is not finite or below 0
// reads 0, and no row grows past what a widget can be.
double rowHeight(double reported);
} // namespace ProductPaging

/*
 * Works out the next or previous product index, or the hint at either end, and limits a reported
 * row height to what a widget can take.
 */
#include "services/ProductPaging.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

ProductPaging::Move ProductPaging::move(int index, int total, Swipe swipe)
{
    if (swipe == Swipe::Next) {
        if (total <= 0)
            return {};
        // At index 2 of 3, 2 + 1 reaches the total, so the move has a hint and no index.
        if (index + 1 >= total)
            return {std::nullopt, QStringLiteral("已经是最后一个了")};
        return {index + 1, {}};
    }
    if (index <= 0)
        return {std::nullopt, QStringLiteral("已经是第一个了")};
    return {index - 1, {}};
}

double ProductPaging::rowHeight(double reported)
{
    // NaN, infinite and negative heights become 0.
    if (!std::isfinite(reported) || reported < 0)
        return 0;
    return std::min<double>(reported, QWIDGETSIZE_MAX);
}

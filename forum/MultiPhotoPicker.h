#pragma once

#include <QImage>
#include <QList>

#include <functional>

class ViewController;

// The album picker that returns several photos at once, offering at most `limit` of them.
// On a desktop a multi-file dialog; tests install their own. A cancel calls nothing.
namespace MultiPhotoPicker {
using Picked = std::function<void(const QList<QImage> &images)>;
using Picker = std::function<void(ViewController *presenter, int limit, Picked picked)>;
Picker &picker();
void pick(ViewController *presenter, int limit, Picked picked);
} // namespace MultiPhotoPicker

#pragma once

#include <QString>

#include <functional>

class ViewController;

// The album's movie picker: hands back the path of one movie file. On a desktop a file
// dialog; tests install their own. A cancel calls nothing.
namespace VideoPicker {
using Picked = std::function<void(const QString &moviePath)>;
using Picker = std::function<void(ViewController *presenter, Picked picked)>;
Picker &picker();
void pick(ViewController *presenter, Picked picked);
} // namespace VideoPicker

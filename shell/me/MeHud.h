#pragma once

#include "platform/widgets/HudPrototype.h"

namespace MeHud {
// Paints a screen's whole background in one colour.
void fillBackground(QWidget *view, const QColor &colour);
using HudPrototype::prototypeHUD;
// Replies dismiss their hint after 0.1 s, the success and error marks after 1 s.
constexpr int kReplyDismissMs = 100;
constexpr int kMarkDismissMs = 1000;
} // namespace MeHud

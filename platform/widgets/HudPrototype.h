#pragma once

#include "platform/widgets/ProgressHud.h"

class ViewController;

// The five settings a screen fixes for its progress hints.
struct HudSettings
{
    ProgressHud::Style style = ProgressHud::Style::Dark;
    bool blocksTouches = true; // interaction 0: the hint takes every touch
    bool zoom = false;
    bool dim = true;
    bool shadow = false;
};

namespace HudPrototype {
// A new hint from the settings, over the screen's navigation controller (or its window), shown.
ProgressHud *prototypeHUD(ViewController *screen, const HudSettings &settings, const QString &text);
} // namespace HudPrototype

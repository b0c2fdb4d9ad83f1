#pragma once

#include <QSize>

// The logical phone screen the app lays itself out on. The default is 320 x 568 points at
// scale 2, the size the layouts were drawn for; tests may switch to other sizes.
namespace PhoneScreen {
int width();
int height();
QSize size();
double scale();
void setSize(int width, int height);
void setScale(double scale);
// Height of the status strip and navigation bar together, and of the tab bar.
constexpr int kNavigationBarHeight = 64;
constexpr int kStatusBarHeight = 20;
constexpr int kTabBarHeight = 49;
} // namespace PhoneScreen

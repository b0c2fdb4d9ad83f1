/*
 * Keeps the logical screen's size and scale in file-wide variables; a change reaches only code
 * that asks afterwards, since nothing is notified.
 */
#include "platform/widgets/PhoneScreen.h"

namespace {
int g_width = 320;
int g_height = 568;
double g_scale = 2.0;
} // namespace

int PhoneScreen::width() { return g_width; }
int PhoneScreen::height() { return g_height; }
QSize PhoneScreen::size() { return {g_width, g_height}; }
double PhoneScreen::scale() { return g_scale; }

void PhoneScreen::setSize(int width, int height)
{
    g_width = width;
    g_height = height;
}

void PhoneScreen::setScale(double scale)
{
    g_scale = scale;
}

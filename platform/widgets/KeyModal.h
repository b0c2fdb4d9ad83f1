#pragma once

#include <functional>

class QWidget;

// Makes an overlay drawn inside a window (an alert, a sheet, a full-window pop-up) modal for
// the keyboard, as a desktop dialog is: while it shows it holds the focus, keys never reach
// the widgets beneath it, Tab moves only among its own widgets, Escape runs its cancel action
// and Return its default one; when it hides, the focus goes back to the widget that had it.
namespace KeyModal {

struct Actions
{
    std::function<void()> cancel; // Escape; none: Escape does nothing
    std::function<void()> accept; // Return and Enter; none: they do nothing
};

// Call before the overlay shows, or while it shows; a second call replaces the actions.
void hold(QWidget *overlay, Actions actions);

} // namespace KeyModal

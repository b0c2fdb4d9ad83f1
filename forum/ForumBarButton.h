#pragma once

class QPushButton;
class QString;
class ViewController;

namespace ForumBarButton {
// A white text button of the navigation bar, 40 × 20, dimmed while disabled.
QPushButton *make(const QString &title);
// Closes a modally presented writer: its navigation controller when it has one.
void dismissModal(ViewController *screen);
} // namespace ForumBarButton

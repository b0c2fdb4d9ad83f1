#pragma once

class ImageView;
class QWidget;

// The avatar viewer: a tapped image grows to the screen's width on a black overlay and
// shrinks back on the next tap.
namespace SJAvatarBrowser {
void showImage(ImageView *avatarImageView);
void hideImage(QWidget *overlay);
// The overlay on the key window, or nullptr.
QWidget *openOverlay();
} // namespace SJAvatarBrowser

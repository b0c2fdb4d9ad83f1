#pragma once

#include <QImage>

#include <functional>

class ImageView;
class ViewController;

// The system image picker, the camera permission and the full-screen avatar, shared by every
// area that takes a photo. Tests install their own picker.
namespace ImagePicker {

enum class Source { PhotoLibrary, Camera };
using Picked = std::function<void(const QImage &image)>;
// `picked` gets the full picture, upright; a cancel calls nothing.
using Picker = std::function<void(ViewController *presenter, Source source, Picked picked)>;
Picker &picker();
void pick(ViewController *presenter, Source source, Picked picked);

// Shows an avatar full screen.
using AvatarBrowser = std::function<void(ImageView *avatar)>;
AvatarBrowser &avatarBrowser();

// Camera permission as the platform reports it.
enum class CameraAccess { NotDetermined, Restricted, Denied, Authorized };
std::function<CameraAccess()> &cameraAccessCheck();
CameraAccess cameraAccess();
// The alert of a camera the user has not allowed.
void showCameraDeniedAlert();

// Everything back to the defaults (tests).
void reset();

} // namespace ImagePicker

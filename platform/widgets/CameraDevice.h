#pragma once

#include <functional>

// Whether the device has a camera to take pictures with. The desktop build has none (its
// picker reads files); tests install their own answer.
namespace CameraDevice {
std::function<bool()> &availableCheck();
bool isAvailable();
} // namespace CameraDevice

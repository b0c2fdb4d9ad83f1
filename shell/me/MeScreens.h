#pragma once

// Registers the "me" area's screens (the scanner, the QR code card) with the screen registry.
namespace MeScreens {
void registerScreens();
} // namespace MeScreens

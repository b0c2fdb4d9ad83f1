#pragma once

// Registers this area's screens with the screen registry; called once at start-up.
namespace CardsScreens {
void registerScreens();
} // namespace CardsScreens

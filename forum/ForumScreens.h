#pragma once

// Registers this area's screens with the screen registry; called once at start-up.
namespace ForumScreens {
void registerScreens();
} // namespace ForumScreens

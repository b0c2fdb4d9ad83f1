#pragma once

// Registers this area's screens with the screen registry; called once at start-up.
namespace ChatScreens {
void registerScreens();
// Parts of registerScreens(), one file each: the location picker and viewer, the call
// screen, the robot screens.
void registerLocationScreens();
void registerCallScreens();
void registerRobotScreens();
} // namespace ChatScreens

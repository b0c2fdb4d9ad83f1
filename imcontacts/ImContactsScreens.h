#pragma once

// Registers this area's screens with the screen registry; called once at start-up.
namespace ImContactsScreens {
void registerScreens();
// The contacts tab, user search and pending applications.
void registerContactsTabScreens();
// IM groups and chat rooms.
void registerGroupScreens();
} // namespace ImContactsScreens

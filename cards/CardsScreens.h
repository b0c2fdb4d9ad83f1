#pragma once

// Registers this area's screens with the screen registry; called once at start-up.
namespace CardsScreens {
void registerScreens();
// A contact's card, the card groups and their members.
void registerCardGroupScreens();
// People: the person detail, the follow lists and one's own cards.
void registerPeopleScreens();
} // namespace CardsScreens

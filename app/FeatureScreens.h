#pragma once

// Every feature area registers its screens here, once, before the root screen is built.
namespace FeatureScreens {
void registerAll();
} // namespace FeatureScreens

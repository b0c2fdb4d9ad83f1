#pragma once

// Connects the account screens to the shell: the hooks they call back through (the root
// controller, its refresh, the pending applications). Screens open each other through the
// screen registry. Run once at launch, before the root screen exists.
namespace FeatureWiring {
void install();
} // namespace FeatureWiring

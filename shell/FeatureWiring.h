#pragma once

// Connects the account and "me" screens to the shell: the hooks they call back through
// and the screens they open by name. Run once at launch, before the root screen exists.
namespace FeatureWiring {
void install();
} // namespace FeatureWiring

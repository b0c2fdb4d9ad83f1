#pragma once

// Registers the web screens ("KIVWebViewController" and its hook "webView", the two
// toolbar pages) with the screen registry.
namespace WebScreens {
void registerScreens();
} // namespace WebScreens

#pragma once

// Registers the screens that show web content with the screen registry: "KIVWebViewController"
// and its hook "webView", the two toolbar pages, and the services pages with a web view
// (product, company news and enterprise details). The app gets them through the plug-in's
// entry (WebPluginEntry.cpp); programs that link the browser directly call this.
namespace WebScreens {
void registerScreens();
} // namespace WebScreens

#pragma once

// What Qt WebEngine needs before the QApplication exists; every program that shows a web
// page calls this first thing in main().
namespace WebEngineSetup {
void beforeApplication();
} // namespace WebEngineSetup

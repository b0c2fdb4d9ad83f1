#pragma once

#include <QString>
#include <QStringList>

// The in-app browser (Qt WebEngine and every screen showing web content) is a plug-in,
// libexh_web.so next to the executable, loaded the first time one of its screens is asked for:
// the app then does not map and relocate WebEngine before main. Until it is loaded each of its
// screen names has a lazy maker that loads it, lets it register the real makers, then makes
// the screen. A plug-in that is missing or does not load is logged and gives the placeholder
// screen, never a crash.
namespace WebPlugin {

// The screen names the plug-in registers (aliases included).
QStringList screenNames();
// Registers a lazy maker for each of them (ServicesScreens::registerScreens calls this).
void registerLazyScreens();

// Loads the plug-in and lets it register its screens; true when that is done (now or before).
// On failure `error` says which files were tried and why each failed.
bool load(QString *error = nullptr);
bool isLoaded();

// The files tried, in order: libexh_web.so next to the executable, then in
// ../lib/exhibition (an installed layout). Tests point it elsewhere.
QStringList searchPaths();
void setSearchPaths(const QStringList &paths);

} // namespace WebPlugin

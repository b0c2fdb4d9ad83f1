// The in-app browser plug-in's one entry point, looked up by name by services/WebPlugin.cpp:
// replaces the app's lazy makers of the web screens with the real ones.
#include "services/web/WebScreens.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void exh_web_register_screens()
{
    WebScreens::registerScreens();
}

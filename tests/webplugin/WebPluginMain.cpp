// The plug-in test program's own main: like the app, it sets WebEngine up before the
// QApplication without linking WebEngine, then loads the browser plug-in late.
#include "services/web/WebEngineSetup.h"
#include "support/TestRunner.h"

// Chromium inside Qt WebEngine frees some objects through a base of another size, which the
// address sanitizer reports as a new/delete mismatch (as in the web tests' main).
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char **argv)
{
    WebEngineSetup::beforeApplication();
    return runAllTests(argc, argv);
}

// The web test program's own main: WebEngine needs its set-up before the QApplication.
#include "services/web/WebEngineSetup.h"
#include "support/TestRunner.h"

// Chromium inside Qt WebEngine frees some objects through a base of another size, which the
// address sanitizer reports as a new/delete mismatch: that check is off for this program only.
// (Read by the sanitizer's run-time before main; ASAN_OPTIONS from the environment come after.)
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char **argv)
{
    WebEngineSetup::beforeApplication();
    return runAllTests(argc, argv);
}

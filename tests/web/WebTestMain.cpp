// The web test program's own main: WebEngine needs its set-up before the QApplication.
#include "services/web/WebEngineSetup.h"
#include "support/TestRunner.h"

int main(int argc, char **argv)
{
    WebEngineSetup::beforeApplication();
    return runAllTests(argc, argv);
}

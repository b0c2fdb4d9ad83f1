// The main of every test program but the web one, which prepares WebEngine first.
#include "support/TestRunner.h"

int main(int argc, char **argv)
{
    return runAllTests(argc, argv);
}

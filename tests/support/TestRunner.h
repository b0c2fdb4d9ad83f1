#pragma once

// Headless Qt, one QApplication, GoogleTest: what every test program's main() does.
int runAllTests(int argc, char **argv);

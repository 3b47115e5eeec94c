// The Qt tests' main(): the Qt host on the offscreen platform, then every
// test of corvane_qt_tests.

#include "qt_fixture.h"

int main(int argc, char** argv) { return corvane_test::RunQtTests(argc, argv); }

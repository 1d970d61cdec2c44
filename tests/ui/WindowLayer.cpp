/*
 * Supplies a static command line and prepares each test's application before its body runs.
 */
#include "tests/ui/WindowLayer.h"

namespace uitest {

char** LayerArguments() {
    static char program[] = "ui_tests";
    static char* arguments[] = {program, nullptr};
    return arguments;
}

void WindowLayer::SetUp() {
    app_.Initialize();
    app_.SetTitle("Layer");
}

} // namespace uitest

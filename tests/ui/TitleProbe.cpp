// Prints the application title of a program that sets none, for the title test, which runs a
// copy of this executable under another name.

#include "common/ui/TApplication.h"

#include <cstdio>

int main(int argc, char** argv) {
    ag::TApplication application(argc, argv);
    std::printf("%s\n", application.Title().c_str());
    return 0;
}

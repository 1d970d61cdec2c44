// Runs one download job in a process of its own, so that its peak memory can be measured
// from outside (the parent reads ru_maxrss when it reaps the process).
//
//   fault_memory_probe albumgrab|legacy <site base> <album address> <folder>
//
// Prints "failure: <message>" or "result: <downloaded>" on one line and exits 0; exits 2 on
// bad arguments. The page file goes to TMPDIR, as in any job.

#include "FakeWindow.h"
#include "JobRunner.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s albumgrab|legacy <site base> <album address> <folder>\n",
                     argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    if (program != "albumgrab" && program != "legacy") {
        std::fprintf(stderr, "unknown program: %s\n", argv[1]);
        return 2;
    }
    agtest::FakeWindow window;
    window.album = argv[3];
    window.folder = argv[4];
    const faults::JobRun run = faults::RunJob(program == "albumgrab" ? faults::Program::Albumgrab
                                                                     : faults::Program::Legacy,
                                              window, argv[2], 30s, 30s);
    if (run.result)
        std::printf("result: %d\n", run.result->downloaded);
    else
        std::printf("failure: %s\n", run.failure.c_str());
    return 0;
}

// Runs one download job in a process of its own, so that its peak memory can be measured
// from outside (the parent reads ru_maxrss when it reaps the process).
//
//   fault_memory_probe albumgrab|legacy <site base> <album address> <folder> [stop-at-photos]
//
// Prints "failure: <message>", "empty: <message>" (an album page that gave nothing to
// download) or "result: <downloaded>" on one line, then "peak: <KiB>" on
// the last line, and exits 0; exits 2 on bad arguments. The page file goes to TMPDIR, as in
// any job. With "stop-at-photos" the job is stopped (as by its Cancel button) once it shows
// its first photo's status: the album scan is what is measured.
//
// The peak is the process's own high-water mark of resident memory (VmHWM), read at the end.
// The parent's ru_maxrss for the child is no good here: on exec the kernel carries the
// high-water mark of the memory that the child shared with its parent until then into it, so
// a test process that holds a big page would show in the figure.

#include "tests/faults/JobRunner.h"
#include "tests/support/FakeWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

/// VmHWM of /proc/self/status in KiB; -1 when it cannot be read.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    const bool stopAtPhotos = argc == 6 && std::string(argv[5]) == "stop-at-photos";
    if (argc != 5 && !stopAtPhotos) {
        std::fprintf(stderr,
                     "usage: %s albumgrab|legacy <site base> <album address> <folder> "
                     "[stop-at-photos]\n",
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
    if (stopAtPhotos)
        window.OnPump = [](int, agtest::FakeWindow& w) {
            if (w.status.rfind("Скачивание: изображение 1 из ", 0) == 0)
                w.Click();
        };
    const faults::JobRun run = faults::RunJob(program == "albumgrab" ? faults::Program::Albumgrab
                                                                     : faults::Program::Legacy,
                                              window, argv[2], 30s, 30s);
    if (run.result && !run.result->message.empty())
        std::printf("empty: %s\n", run.result->message.c_str());
    else if (run.result)
        std::printf("result: %d\n", run.result->downloaded);
    else
        std::printf("failure: %s\n", run.failure.c_str());
    std::printf("peak: %ld\n", PeakResidentKb());
    return 0;
}

// The delaying relay for scripts: forwards 127.0.0.1:<its port> to 127.0.0.1:UPSTREAM_PORT,
// holding every chunk DELAY_MS each way; prints its port on a line of its own, then relays
// until its standard input ends (or a signal ends it).
//
//   albumgrab_bench_delay_relay UPSTREAM_PORT DELAY_MS

#include "bench/DelayRelay.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

int main(int argc, char** argv) {
    const int upstream = argc == 3 ? std::atoi(argv[1]) : 0;
    const int delay = argc == 3 ? std::atoi(argv[2]) : -1;
    if (upstream < 1 || upstream > 65535 || delay < 0) {
        std::fprintf(stderr, "usage: %s UPSTREAM_PORT DELAY_MS\n", argv[0]);
        return 2;
    }
    try {
        const agbench::DelayRelay relay(upstream, std::chrono::milliseconds(delay));
        std::printf("%d\n", relay.Port());
        std::fflush(stdout);
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}

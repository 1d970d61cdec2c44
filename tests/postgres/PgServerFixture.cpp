// The ctest fixture around the PostgreSQL tests: "start STATE" makes and starts a test server
// and writes what finds it to the file STATE; "stop STATE" stops that server and removes its
// folder and STATE. ctest runs the stop after the tests whatever their outcome.
#include "tests/support/PgTestServer.h"
#include "tests/support/TestFiles.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
        std::fprintf(stderr, "usage: %s start|stop STATE\n", argv[0]);
        return 2;
    }
    const std::string action = argv[1];
    const std::string stateFile = argv[2];
    try {
        if (action == "start") {
            agtest::PgTestServer server;
            if (!agtest::WriteFile(stateFile, server.State())) {
                std::fprintf(stderr, "cannot write %s\n", stateFile.c_str());
                return 1;
            }
            server.Release();
            std::printf("test server at 127.0.0.1:%d\n", server.Port());
            return 0;
        }
        const std::string state = agtest::ReadFile(stateFile);
        std::filesystem::remove(stateFile);
        if (state.empty())
            return 0;                       // never started
        agtest::PgTestServer::Adopt(state); // stopped and removed as it goes
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}

/*
 * Runs an https server for tests by starting the openssl program twice: once to make a short-lived
 * certificate, once to serve with it. Both run in a temporary folder, which also holds the
 * answers: in its -HTTP mode s_server sends a file as the whole response, so Add must be given
 * head and body, as Redirect and Ok build them. The port is read from the server's output, which a
 * thread then keeps draining. Stop undoes all of this and serves both the destructor and a
 * constructor that fails late.
 */
#include "tests/support/TlsLoopbackServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace agtest {

namespace {

/// Starts `arguments` (the program first, found on PATH) in `folder`, its standard output to
/// `output` (or nowhere when -1) and its standard error nowhere. The child gets SIGTERM when
/// this process dies.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder, int output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect no signal would come; the changed parent id
    // shows that case.
    if (::getppid() != parent)
        ::_exit(127);
    const int nowhere = ::open("/dev/null", O_RDWR);
    ::dup2(nowhere, STDIN_FILENO);
    ::dup2(output >= 0 ? output : nowhere, STDOUT_FILENO);
    ::dup2(nowhere, STDERR_FILENO);
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

TlsLoopbackServer::TlsLoopbackServer() {
    char pattern[] = "/tmp/ag-tls-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("no folder for the https server");
    folder_ = pattern;

    const pid_t maker =
        Spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
               "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
               "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1"},
              folder_, -1);
    int status = 0;
    if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("openssl made no certificate");
    }

    int pipe[2];
    // Close-on-exec keeps the child from holding extra pipe ends, while dup2 clears the flag on
    // its standard output. An extra write end left open would keep the drain from seeing the end.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("no pipe for the https server");
    }
    pid_ = Spawn({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem", "-key",
                  "key.pem", "-HTTP"},
                 folder_, pipe[1]);
    ::close(pipe[1]);
    output_ = pipe[0];

    // It prints "ACCEPT 127.0.0.1:<port>" once it listens.
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{output_, POLLIN, 0};
        // Waits at most 200 ms at a time, so the deadline is checked even when nothing is printed.
        if (::poll(&ready, 1, 200) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        printed.append(buffer, static_cast<std::size_t>(n));
        const auto at = printed.find("ACCEPT 127.0.0.1:");
        const auto end = at == std::string::npos ? at : printed.find('\n', at);
        if (end != std::string::npos)
            port_ = std::atoi(printed.c_str() + at + 17);
    }
    if (port_ == 0) {
        // The destructor does not run for a constructor that throws, so the clean-up is called
        // here.
        Stop();
        throw std::runtime_error("the https server did not come up: " + printed);
    }
    // Without a reader the pipe could fill up and block the server in a write.
    drain_ = std::thread([fd = output_] {
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    });
}

TlsLoopbackServer::~TlsLoopbackServer() {
    Stop();
}

// Each step is guarded and resets its state, so a second call does nothing. The descriptor is
// closed only after the drain is joined, since the drain still reads from it.
void TlsLoopbackServer::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The server's end of the pipe is closed now: the drain reads its end and stops.
    if (drain_.joinable())
        drain_.join();
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

std::string TlsLoopbackServer::Base() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void TlsLoopbackServer::Add(const std::string& name, const std::string& answer) const {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << answer;
}

std::string TlsLoopbackServer::Redirect(int status, const std::string& location) {
    return "HTTP/1.1 " + std::to_string(status) + " Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::string TlsLoopbackServer::Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace agtest

#include "tests/support/TlsLoopbackServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace agtest {

namespace {

/// openssl with `arguments`, working in `folder`, what it prints going to `output`, its
/// standard error nowhere.
ChildOptions OpenSsl(std::vector<std::string> arguments, const std::string& folder,
                     std::string output) {
    ChildOptions options;
    options.arguments = std::move(arguments);
    options.folder = folder;
    options.outputFile = std::move(output);
    options.errorFile = "/dev/null";
    return options;
}

} // namespace

TlsLoopbackServer::TlsLoopbackServer() {
    char pattern[] = "/tmp/ag-tls-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("no folder for the https server");
    folder_ = pattern;

    const std::string openssl = FindOnPath("openssl");
    ChildOptions maker =
        OpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-subj", "/CN=127.0.0.1",
                 "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1"},
                folder_, "/dev/null");
    maker.timeLimit = std::chrono::seconds(60);
    const ChildRun made = openssl.empty() ? ChildRun{} : RunChild(openssl, maker);
    if (!made.started || made.exitCode != 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("openssl made no certificate");
    }

    const std::string log = folder_ + "/server.log";
    ChildOptions serving = OpenSsl(
        {"s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem", "-key", "key.pem", "-HTTP"},
        folder_, log);
    serving.endWithTest = true;
    server_.emplace(openssl, serving);

    // It prints "ACCEPT 127.0.0.1:<port>" once it listens.
    std::string printed;
    server_->WaitUntil(
        [&] {
            std::ifstream file(log);
            printed.assign(std::istreambuf_iterator<char>(file), {});
            const auto at = printed.find("ACCEPT 127.0.0.1:");
            if (at != std::string::npos && printed.find('\n', at) != std::string::npos)
                port_ = std::atoi(printed.c_str() + at + 17);
            return port_ != 0;
        },
        std::chrono::seconds(20));
    if (port_ == 0) {
        Stop();
        throw std::runtime_error("the https server did not come up: " + printed);
    }
}

TlsLoopbackServer::~TlsLoopbackServer() {
    Stop();
}

void TlsLoopbackServer::Stop() {
    if (server_) {
        server_->Signal(SIGTERM);
        server_->Wait(std::chrono::seconds(30));
        server_.reset();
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

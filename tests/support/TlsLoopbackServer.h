#pragma once

#include "tests/support/ChildProcess.h"

#include <optional>
#include <string>

namespace agtest {

/// An https server for tests: `openssl s_server -HTTP` listening on 127.0.0.1 at a port the
/// system picks, with a self-signed certificate for 127.0.0.1 made for it. "GET /<name>" is
/// answered with what Add gave for <name>, sent as it stands: the whole answer, status line
/// and header included. Each connection gets one answer. The server stops when destroyed, and
/// by itself when the test process dies.
class TlsLoopbackServer {
public:
    /// Throws std::runtime_error when the certificate cannot be made or the server does not
    /// come up (no openssl, say).
    TlsLoopbackServer();
    ~TlsLoopbackServer();
    TlsLoopbackServer(const TlsLoopbackServer&) = delete;
    TlsLoopbackServer& operator=(const TlsLoopbackServer&) = delete;

    /// "https://127.0.0.1:<port>"
    std::string Base() const;
    /// The server's certificate (PEM), which a client is to trust.
    std::string CertificateFile() const { return folder_ + "/cert.pem"; }

    /// Answers "GET /<name>" with `answer`; `name` is a plain file name ("photo.jpg").
    void Add(const std::string& name, const std::string& answer) const;
    /// An answer "HTTP/1.1 <status> Found" with this Location and no body.
    static std::string Redirect(int status, const std::string& location);
    /// An answer "HTTP/1.1 200 OK" with this body.
    static std::string Ok(const std::string& body);

private:
    /// Ends the server and removes its folder.
    void Stop();

    std::string folder_;
    /// What it prints goes to a file of its folder, so that it never waits for a reader.
    std::optional<RunningChild> server_;
    int port_ = 0;
};

} // namespace agtest

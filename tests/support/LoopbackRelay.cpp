/*
 * Passes HTTP requests on to another loopback port and returns the answer with its head rewritten.
 * A request reaches Forward on a worker thread of the server; Forward works out port and target,
 * Exchange makes a fresh connection and collects the answer, and Relayed adjusts it. The result
 * goes back as a raw reply, which the server sends as it stands before closing the connection.
 * Several requests can be in Forward at once, which works because it only reads state fixed at
 * construction.
 */
#include "tests/support/LoopbackRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <tuple>

namespace agtest {

namespace {

constexpr const char* kLoopbackPrefix = "http://127.0.0.1:";

/// The port and origin-form target of an "http://127.0.0.1:<port>/path" address; port 0 when
/// the address names another host or no port.
std::pair<int, std::string> SplitLoopbackAddress(const std::string& address) {
    const std::string prefix = kLoopbackPrefix;
    if (address.compare(0, prefix.size(), prefix) != 0)
        return {0, {}};
    const auto slash = address.find('/', prefix.size());
    const std::string port = address.substr(prefix.size(), slash - prefix.size());
    const int number = std::atoi(port.c_str());
    return {number, slash == std::string::npos ? "/" : address.substr(slash)};
}

/// Sends `request` to 127.0.0.1:`port` and reads the whole answer: up to its Content-Length
/// when it has one, else to the end of the connection. Empty when nothing could be had.
std::string Exchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The limit holds for each recv, not the whole exchange: after 10 seconds of silence the loop
    // below ends with what has come so far.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return {};
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    // Until a Content-Length is seen the answer has no known end, so reading goes on until the
    // connection closes or falls silent. A head ending at 40 with a length of 5 makes it 49: four
    // bytes up to the end of the blank line, then the body.
    std::size_t expected = std::string::npos;
    bool headerRead = false;
    char chunk[65536];
    while (answer.size() < expected) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        answer.append(chunk, static_cast<std::size_t>(n));
        const auto headerEnd = answer.find("\r\n\r\n");
        if (!headerRead && headerEnd != std::string::npos) {
            headerRead = true;
            for (std::size_t pos = answer.find("\r\n") + 2; pos < headerEnd;) {
                const auto end = answer.find("\r\n", pos);
                if (::strncasecmp(answer.c_str() + pos, "Content-Length:", 15) == 0)
                    expected =
                        headerEnd + 4 + std::strtoull(answer.c_str() + pos + 15, nullptr, 10);
                pos = end + 2;
            }
        }
    }
    return answer;
}

bool IsHeader(const std::string& line, const char* name) {
    return ::strncasecmp(line.c_str(), name, std::strlen(name)) == 0;
}

/// `answer` with every `from` in its body replaced by `to` (when `from` is not empty), its
/// Content-Length to match, and its Connection and Keep-Alive lines replaced by "Connection:
/// close".
std::string Relayed(const std::string& answer, const std::string& from, const std::string& to) {
    const auto headerEnd = answer.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return answer;
    std::string body = answer.substr(headerEnd + 4);
    // The search resumes behind the inserted text, so a `to` that contains `from` cannot make it
    // loop for ever.
    if (!from.empty())
        for (auto at = body.find(from); at != std::string::npos;
             at = body.find(from, at + to.size()))
            body.replace(at, from.size(), to);
    std::string head = answer.substr(0, answer.find("\r\n") + 2);
    // The last header line ends at headerEnd, so pos then becomes headerEnd + 2 and the loop stops
    // before the blank line, which is added at the end.
    for (std::size_t pos = head.size(); pos < headerEnd + 2;) {
        const auto end = answer.find("\r\n", pos);
        const std::string line = answer.substr(pos, end - pos);
        if (IsHeader(line, "Content-Length:"))
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        else if (!IsHeader(line, "Connection:") && !IsHeader(line, "Keep-Alive:"))
            head += line + "\r\n";
        pos = end + 2;
    }
    return head + "Connection: close\r\n\r\n" + body;
}

} // namespace

// upstream_ is declared before server_, so it outlives the server's threads, which are joined in
// the server's destructor.
LoopbackRelay::LoopbackRelay(std::string upstream) : upstream_(std::move(upstream)) {
    server_.SetFallback(
        [this](const LoopbackServer::Request& request) { return Forward(request); });
}

LoopbackServer::Reply LoopbackRelay::Forward(const LoopbackServer::Request& request) const {
    if (request.method == "CONNECT")
        return LoopbackServer::Reply::Status(403, "Forbidden");
    int port = 0;
    std::string target = request.target;
    if (target.rfind("/", 0) == 0) {
        if (upstream_.empty())
            return LoopbackServer::Reply::Status(404, "Not Found");
        // Only the port of upstream_ counts; a path in it plays no part, since the request's own
        // target is kept.
        port = SplitLoopbackAddress(upstream_ + "/").first;
    } else {
        std::tie(port, target) = SplitLoopbackAddress(target);
    }
    if (port <= 0)
        return LoopbackServer::Reply::Status(502, "Bad Gateway");
    // raw ends with the blank line, so these lines also close the head of the request sent on.
    const std::string headerLines = request.raw.substr(request.raw.find("\r\n") + 2);
    const std::string answer = Exchange(port, request.method + " " + target + " " +
                                                  request.version + "\r\n" + headerLines);
    if (answer.empty())
        return LoopbackServer::Reply::Status(502, "Bad Gateway");
    LoopbackServer::Reply reply;
    // As the front of a site it shows the site under its own address, links included.
    const bool front = request.target.rfind("/", 0) == 0;
    reply.raw = Relayed(answer, front ? upstream_ : std::string(), Base());
    return reply;
}

} // namespace agtest

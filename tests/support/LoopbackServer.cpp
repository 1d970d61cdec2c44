#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string_view>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace agtest {

namespace {

// Loops because send may take only part of the data; an interrupted call is tried again.
// MSG_NOSIGNAL turns a peer that has gone away into a false result instead of a SIGPIPE that would
// end the test program.
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Takes a head up to and including its blank line. "GET /a HTTP/1.1" has its spaces at 3 and 6,
// which gives "GET", "/a" and "HTTP/1.1"; a first line with fewer than two spaces is refused, with
// only `raw` filled in.
bool ParseRequest(const std::string& raw, LoopbackServer::Request& request) {
    request.raw = raw;
    const auto lineEnd = raw.find("\r\n");
    const std::string line = raw.substr(0, lineEnd);
    const auto s1 = line.find(' ');
    const auto s2 = line.rfind(' ');
    if (s1 == std::string::npos || s2 == s1)
        return false;
    request.method = line.substr(0, s1);
    request.target = line.substr(s1 + 1, s2 - s1 - 1);
    request.version = line.substr(s2 + 1);
    std::size_t pos = lineEnd + 2;
    while (pos < raw.size()) {
        const auto end = raw.find("\r\n", pos);
        if (end == std::string::npos || end == pos)
            break;
        const std::string header = raw.substr(pos, end - pos);
        const auto colon = header.find(':');
        if (colon != std::string::npos) {
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(header.substr(0, colon), value);
        }
        pos = end + 2;
    }
    return true;
}

/// Sends `bytes` bytes of header lines "X-Padding: aaa...", each of about 1000 bytes, in
/// pieces of about 64 KiB.
bool SendHeaderPadding(int fd, std::uint64_t bytes) {
    const std::string name = "X-Padding: ";
    std::string line = name + std::string(1000 - name.size() - 2, 'a') + "\r\n";
    std::string piece;
    while (bytes > 0) {
        // For 2500 bytes the lines are 1000, 1000 and 500 long. For a rest of 5 the line is still
        // 13 long, the name and its line end.
        if (bytes < line.size()) {
            // The last line is shorter; it keeps at least its name and its end.
            const std::size_t size = std::max<std::size_t>(bytes, name.size() + 2);
            line = name + std::string(size - name.size() - 2, 'a') + "\r\n";
        }
        piece += line;
        bytes -= std::min<std::uint64_t>(bytes, line.size());
        if (piece.size() >= 64 * 1024 || bytes == 0) {
            if (!SendAll(fd, piece.data(), piece.size()))
                return false;
            piece.clear();
        }
    }
    return true;
}

} // namespace

// The first match wins; an absent header and an empty one both give an empty string.
std::string LoopbackServer::Request::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

LoopbackServer::Reply LoopbackServer::Reply::Ok(std::string body, Framing framing) {
    Reply reply;
    reply.body = std::move(body);
    reply.framing = framing;
    return reply;
}

LoopbackServer::Reply LoopbackServer::Reply::Status(int status, std::string reason,
                                                    std::string body) {
    Reply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.body = std::move(body);
    return reply;
}

LoopbackServer::Reply LoopbackServer::Reply::Redirect(int status, std::string location,
                                                      std::string body) {
    Reply reply = Status(status, status == 301 ? "Moved Permanently" : "Found", std::move(body));
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

LoopbackServer::LoopbackServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below, so servers can
    // run side by side.
    address.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0)
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    fallback_ = [](const Request&) { return Reply::Status(404, "Not Found", "no such page"); };
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // Under the lock, so that a worker between its check and its wait cannot miss it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    // Once the accept thread has ended, no descriptor or worker can be added, so the lists used
    // below are complete.
    acceptThread_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Ends a recv or send in which a worker is blocked; without it the join could wait for
        // ever on an idle client.
        for (const int fd : clientFds_)
            ::shutdown(fd, SHUT_RDWR);
        // Joined outside the lock, because each worker needs mutex_ to take its descriptor off the
        // list before it ends.
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        worker.join();
}

std::string LoopbackServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::Add(const std::string& target, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[target] = std::move(reply);
}

void LoopbackServer::SetFallback(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackServer::Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : Requests())
        targets.push_back(request.target);
    return targets;
}

int LoopbackServer::TimesRequested(const std::string& target) const {
    const std::vector<std::string> targets = Targets();
    return static_cast<int>(std::count(targets.begin(), targets.end(), target));
}

void LoopbackServer::AcceptLoop() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        ++connections_;
        // Head and body go out in separate writes; without this the second one waits for the
        // client's delayed acknowledgement.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The lock spans the listing of fd and the start of its worker, so the worker, which needs
        // the same lock, cannot try to remove fd before it is there.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        clientFds_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

// True when the whole time has passed, false when the server is stopping. The wait releases
// mutex_, so other connections are served meanwhile.
bool LoopbackServer::SleepUnlessStopped(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

bool LoopbackServer::SendTrickle(int fd, const char* data, std::size_t size, std::size_t step,
                                 std::chrono::milliseconds every) {
    // A step of 0 would never advance i. Ten bytes at step 4 go out as 4, 4 and 2, with a pause
    // after each, the last included.
    step = std::max<std::size_t>(step, 1);
    for (std::size_t i = 0; i < size; i += step)
        if (!SendAll(fd, data + i, std::min(step, size - i)) || !SleepUnlessStopped(every))
            return false;
    return true;
}

void LoopbackServer::Serve(int fd) {
    std::string buffer;
    char chunk[8192];
    bool open = true;
    while (open && !stopping_) {
        auto headerEnd = buffer.find("\r\n\r\n");
        while (headerEnd == std::string::npos) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
            headerEnd = buffer.find("\r\n\r\n");
        }
        if (!open)
            break;
        Request request;
        const bool parsed = ParseRequest(buffer.substr(0, headerEnd + 4), request);
        // Bytes behind the head stay in the buffer and begin the next request, so requests sent
        // back to back are answered in turn.
        buffer.erase(0, headerEnd + 4);
        Reply reply;
        Handler fallback;
        {
            // The request is recorded before its answer goes out, so a client that has its answer
            // finds the request in Requests(). The reply is copied, so a later Add does not touch
            // one being sent.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            const auto route = routes_.find(request.target);
            if (!parsed)
                reply = Reply::Status(400, "Bad Request");
            else if (route != routes_.end())
                reply = route->second;
            else
                fallback = fallback_;
        }
        // Called without the lock, so a slow handler holds up only its own connection and may
        // itself call methods that lock mutex_.
        if (fallback)
            reply = fallback(request);
        open = SendReply(fd, request, reply);
    }
    {
        // Forget the descriptor before closing it, so that the destructor never shuts down a
        // number that the system has handed out again.
        std::lock_guard lock(mutex_);
        clientFds_.erase(std::remove(clientFds_.begin(), clientFds_.end(), fd), clientFds_.end());
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// True means that the connection can take another request; false makes Serve close it, whether by
// plan or after a failed send.
bool LoopbackServer::SendReply(int fd, const Request& request, const Reply& reply) {
    if (reply.headStall.count() > 0 && !SleepUnlessStopped(reply.headStall))
        return false;
    if (!reply.raw.empty()) {
        SendAll(fd, reply.raw.data(), reply.raw.size());
        return false;
    }
    static constexpr std::string_view kInterim = "HTTP/1.1 102 Processing\r\n\r\n";
    // The wait comes between interim answers, not before the first: three of them have two waits.
    for (int i = 0; i < reply.interimAnswers; ++i)
        if ((i > 0 && !SleepUnlessStopped(reply.interimEvery)) ||
            !SendAll(fd, kInterim.data(), kInterim.size()))
            return false;
    const std::uint64_t size = reply.syntheticSize ? reply.syntheticSize : reply.body.size();
    // An HTTP/1.0 client reads to the end of the connection, so it always gets a close.
    const Framing framing = request.version == "HTTP/1.0" && reply.framing == Framing::Chunked
                                ? Framing::Close
                                : reply.framing;
    const bool keepAlive = framing != Framing::Close && request.version != "HTTP/1.0";
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // The status line must come before the padding, so the head so far goes out first; the framing
    // lines then follow the padding.
    if (reply.headerPadding > 0) {
        if (!SendAll(fd, head.data(), head.size()) || !SendHeaderPadding(fd, reply.headerPadding))
            return false;
        head.clear();
    }
    if (framing == Framing::ContentLength)
        head += "Content-Length: " + std::to_string(size) + "\r\n";
    else if (framing == Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    const bool trickle = reply.trickleEvery.count() > 0;
    if ((trickle && reply.trickleHead)
            ? !SendTrickle(fd, head.data(), head.size(), reply.trickleStep, reply.trickleEvery)
            : !SendAll(fd, head.data(), head.size()))
        return false;
    if (reply.stall.count() > 0 && !SleepUnlessStopped(reply.stall))
        return false;

    std::string piece;
    std::uint64_t sent = 0;
    // With Content-Length framing the head still announces the full size: for 1000 bytes and a
    // dropAfter of 300, the client gets 300 and then the close.
    const std::uint64_t limit = std::min<std::uint64_t>(size, reply.dropAfter);
    while (sent < limit) {
        const std::uint64_t n = std::min<std::uint64_t>(limit - sent, 64 * 1024);
        if (reply.syntheticSize) {
            // The offset in the whole body is passed on, so the content does not depend on how it
            // is cut into pieces.
            piece.resize(n);
            for (std::uint64_t i = 0; i < n; ++i)
                piece[i] = SyntheticByte(sent + i);
        } else {
            piece.assign(reply.body, sent, n);
        }
        // A full piece of 65536 bytes gets the size line "10000", in hexadecimal.
        if (framing == Framing::Chunked) {
            char sizeLine[32];
            std::snprintf(sizeLine, sizeof sizeLine, "%llx\r\n",
                          static_cast<unsigned long long>(n));
            piece = sizeLine + piece + "\r\n";
        }
        // The first trickleBytes bytes after the head go out slowly (counted as sent, so with
        // chunked framing its size lines count too).
        const std::size_t slow = trickle && sent < reply.trickleBytes
                                     ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                           piece.size(), reply.trickleBytes - sent))
                                     : 0;
        // With trickleBytes at 70000 and no chunked framing, the whole first piece of 65536 goes
        // out slowly, then 4464 bytes of the second. When slow is 0, SendTrickle returns at once
        // without a pause.
        if (!SendTrickle(fd, piece.data(), slow, reply.trickleStep, reply.trickleEvery) ||
            !SendAll(fd, piece.data() + slow, piece.size() - slow))
            return false;
        sent += n;
    }
    if (sent < size)
        return false; // dropped mid-body
    if (framing == Framing::Chunked && !SendAll(fd, "0\r\n\r\n", 5))
        return false;
    return keepAlive;
}

const char* NameOf(LoopbackServer::Framing framing) {
    switch (framing) {
    case LoopbackServer::Framing::ContentLength:
        return "ContentLength";
    case LoopbackServer::Framing::Chunked:
        return "Chunked";
    case LoopbackServer::Framing::Close:
        break;
    }
    return "Close";
}

} // namespace agtest

/*
 * Relays TCP connections on one thread, holding what it reads until the delay has passed. The
 * constructor listens before it starts that thread, so the port is known on return; from then on
 * Run alone handles the connections, and the destructor ends it through stopping_. Each pass of
 * the loop polls the listener and the open directions, accepts a client, stamps new chunks with
 * their due time, then has PassOn write what is due and drops finished connections.
 */
#include "bench/DelayRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace agbench {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

/// One direction of a relayed connection: what was read from `from`, held until its time,
/// then written to `to`. An empty chunk stands for the end of `from`.
struct Direction {
    int from = -1;
    int to = -1;
    // Chunks are stamped in the order read, each with the same delay, so the front is the next one
    // due and only it needs checking.
    std::deque<std::pair<Clock::time_point, std::string>> held;
    bool ended = false;  ///< `from` has ended (its end is held or passed on)
    bool closed = false; ///< the end was passed on
};

struct Connection {
    Direction up;   ///< client to server
    Direction down; ///< server to client
    // down holds the same two sockets as up, swapped, so closing them through up closes each one
    // once.
    ~Connection() {
        ::close(up.from);
        ::close(up.to);
    }
};

void SetNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

/// Passes on what is due; false when the peer cannot take it (the connection is then done).
bool PassOn(Direction& direction, Clock::time_point now) {
    while (!direction.held.empty() && direction.held.front().first <= now) {
        const std::string& bytes = direction.held.front().second;
        // Only the writing side is shut, so the opposite direction can still deliver what it
        // holds.
        if (bytes.empty()) {
            ::shutdown(direction.to, SHUT_WR);
            direction.closed = true;
        } else {
            // send may take only part of a chunk; MSG_NOSIGNAL turns a closed peer into an error
            // here instead of a SIGPIPE.
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n =
                    ::send(direction.to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                sent += static_cast<std::size_t>(n);
            }
        }
        direction.held.pop_front();
    }
    return true;
}

} // namespace

DelayRelay::DelayRelay(int upstreamPort, std::chrono::milliseconds delay)
    : upstreamPort_(upstreamPort), delay_(delay) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the delaying relay cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

DelayRelay::~DelayRelay() {
    stopping_ = true;
    thread_.join();
    ::close(listenFd_);
}

void DelayRelay::Run() {
    std::vector<std::unique_ptr<Connection>> connections;
    while (!stopping_) {
        // Entry 0 is the listener, so watched[i] belongs to directions[i - 1].
        std::vector<pollfd> watched{{listenFd_, POLLIN, 0}};
        std::vector<Direction*> directions;
        auto wake = Clock::now() + std::chrono::milliseconds(50);
        for (auto& connection : connections) {
            for (Direction* direction : {&connection->up, &connection->down}) {
                // A socket at its end stays readable, so polling it again would make poll return
                // at once on every pass.
                if (!direction->ended) {
                    watched.push_back({direction->from, POLLIN, 0});
                    directions.push_back(direction);
                }
                if (!direction->held.empty())
                    wake = std::min(wake, direction->held.front().first);
            }
        }
        // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the chunk is due. The
        // floor of 0 matters because a negative timeout makes poll wait without limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
        ::poll(watched.data(), watched.size(), static_cast<int>(std::max<long>(0, left.count())));
        const auto now = Clock::now();

        if (watched[0].revents & POLLIN) {
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in upstream = Loopback(upstreamPort_);
            if (client >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr*>(&upstream), sizeof upstream) ==
                    0) {
                SetNoDelay(client);
                SetNoDelay(server);
                auto connection = std::make_unique<Connection>();
                connection->up.from = connection->down.to = client;
                connection->up.to = connection->down.from = server;
                connections.push_back(std::move(connection));
            } else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        // A connection accepted above is not in watched and is first read on the next pass. The
        // direction pointers survive the push_back because each Connection has its own heap
        // allocation.
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Direction& direction = *directions[i - 1];
            char buffer[64 * 1024];
            const ssize_t n = ::recv(direction.from, buffer, sizeof buffer, 0);
            // An end or an error queues an empty chunk behind the bytes still held, so it cannot
            // overtake them.
            direction.held.emplace_back(now + delay_,
                                        n > 0 ? std::string(buffer, static_cast<std::size_t>(n))
                                              : std::string());
            direction.ended = n <= 0;
        }
        std::erase_if(connections, [&](const std::unique_ptr<Connection>& connection) {
            const bool flowing = PassOn(connection->up, now) && PassOn(connection->down, now);
            return !flowing || (connection->up.closed && connection->down.closed);
        });
    }
}

} // namespace agbench

/*
 * Keeps a loopback port whose connection queue is full, so that a further attempt is left waiting:
 * the constructor listens, never accepts, and fills the queue with its own sockets, held until the
 * destructor.
 */
#include "tests/support/FullListener.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace agtest {

FullListener::FullListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener_ >= 0)
            ::close(listener_);
        throw std::runtime_error("no loopback listener could be set up");
    }
    port_ = ntohs(address.sin_port);
    // A backlog of 0 still takes a connection or so; these fill it.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, since a connect that finds the queue full would hang the constructor; for
        // the same reason its result is not checked.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.push_back(fd);
    }
    // Gives the pending handshakes time to settle before a test connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

FullListener::~FullListener() {
    for (const int fd : fillers_)
        ::close(fd);
    ::close(listener_);
}

} // namespace agtest

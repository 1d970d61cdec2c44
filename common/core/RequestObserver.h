#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ag {

/// One try of a request as it ended: for a log of the requests a job made.
struct RequestRecord {
    /// "GET" and the like.
    std::string method;
    /// The address the try went to, as requested (passwords and all: whoever shows it hides
    /// them).
    std::string address;
    /// The final answer's status code and reason phrase; 0 and empty when no answer came.
    int status = 0;
    std::string reason;
    /// Body bytes received (those of an answer that led on to another hop included).
    long long bytes = 0;
    /// From the try's start to its end.
    std::chrono::milliseconds duration{0};
    /// How the try reached its server, whatever way it ended.
    enum class Connection {
        None,   ///< no connection stood (refused, no such host, the connect limit passed)
        New,    ///< it opened a connection of its own (to the server or to its proxy)
        Reused, ///< it went over a kept connection
    };
    Connection connection = Connection::None;
};

/// A wait before a request is tried again.
struct RetryWait {
    std::chrono::milliseconds wait{0};
    /// The try that follows the wait (2 for the first retry), and the most tries there are.
    int tryNumber = 0;
    int tries = 0;
    /// Why the try before failed: its failure's message ("503 Service Unavailable").
    std::string reason;
};

/// Cookies that a request went without, as its Cookie line would have been too long.
struct LeftOutCookies {
    /// The host the request went to.
    std::string host;
    /// Their names, each only the first time it is left out in the client's life.
    std::vector<std::string> names;
    /// The longest Cookie line sent, in bytes.
    std::size_t limitBytes = 0;
};

/// Hears the requests of a client as they run, on the thread that runs them. Its calls must not
/// throw and must not start requests.
class RequestObserver {
public:
    virtual ~RequestObserver() = default;
    /// Body bytes have arrived (any try, any hop).
    virtual void BytesReceived(std::size_t /*bytes*/) {}
    /// A try has ended, whatever way.
    virtual void TryEnded(const RequestRecord& /*record*/) {}
    /// A wait before a retry starts.
    virtual void RetryWaiting(const RetryWait& /*wait*/) {}
    /// A request is about to go out without some of its cookies.
    virtual void CookiesLeftOut(const LeftOutCookies& /*cookies*/) {}
};

} // namespace ag

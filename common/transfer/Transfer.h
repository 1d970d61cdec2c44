#pragma once

#include "common/core/ByteSink.h"
#include "common/core/LowSpeedRule.h"
#include "common/transfer/EasyHandle.h"
#include "common/transfer/StatusLine.h"
#include "common/transfer/TransferLimits.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace ag {

class RateGate;
class TransferLoop;

/// One request on an easy handle, run by a TransferLoop: the answer's body goes to a sink as it
/// arrives, its status line and Location are kept, and the loop ends it when it passes one of
/// its limits. Neither copied nor moved (libcurl holds its address).
///
/// The transfer installs its own callbacks, error buffer and the process-safety options on the
/// handle; whoever makes it sets everything that is the request's own (address, version,
/// request lines, proxy) on Easy() before the loop starts it. A handle may serve one transfer
/// after another; each new transfer takes the callbacks over.
class Transfer {
public:
    enum class End {
        Running,           ///< not ended yet (or never started)
        Done,              ///< an answer arrived whole, whatever its status
        Failed,            ///< libcurl failed: see CurlCode(), ErrorText(), OsErrno()
        SinkFailed,        ///< the sink threw: see RethrowSinkFailure()
        ConnectTimedOut,   ///< the connect limit passed
        Stalled,           ///< the stall limit passed with no byte
        HeaderLate,        ///< the final header was not whole within the stall limit
        Trickled,          ///< the low-speed rule broke while the body arrived
        HeaderLineTooLong, ///< a header line was longer than libcurl takes (CURL_MAX_HTTP_HEADER)
        Abandoned,         ///< the loop gave it up (its hook threw); the connection was closed
    };

    /// `easy` and `sink` must outlive the transfer.
    Transfer(EasyHandle& easy, ByteSink& sink, TransferLimits limits = {});
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    EasyHandle& Easy() const { return easy_; }
    const TransferLimits& Limits() const { return limits_; }

    End Ended() const { return end_; }
    /// libcurl's result (a CURLcode) once ended; 0 (CURLE_OK) unless Failed.
    int CurlCode() const { return curlCode_; }
    /// libcurl's own words on the failure; may be empty.
    std::string ErrorText() const { return errorText_; }
    /// The system's error number of a failure in the socket layer (refused, reset, ...), else 0.
    long OsErrno() const { return osErrno_; }
    /// New connections this transfer opened (0 when it reused one or none stood).
    long ConnectionsOpened() const { return connects_; }
    /// True once a connection, new or reused, stood and the request went out on it.
    bool Connected() const { return connected_; }
    /// The status of a proxy's answer to the tunnel (CONNECT) this transfer asked for; 0 when
    /// it asked for none or got no answer.
    long TunnelStatus() const { return tunnelStatus_; }

    /// The latest answer's status line: the final one once the transfer is Done (a 1xx answer
    /// before it does not count). Code 0 before any.
    const StatusLine& Status() const { return status_; }
    /// The Location header of the latest answer, as sent, spaces trimmed; empty when none.
    const std::string& Location() const { return location_; }
    /// The latest answer's Location as libcurl resolved it against the address requested
    /// (only for a 3xx answer); none when it resolved none.
    std::optional<std::string> RedirectUrl() const;
    /// The address the transfer went to, as libcurl gives it; none when it gives none.
    std::optional<std::string> EffectiveUrl() const;
    /// The Retry-After header of the latest answer, as sent, spaces trimmed; empty when none.
    const std::string& RetryAfter() const { return retryAfter_; }
    /// The values of the Set-Cookie lines of the latest answer, as sent, spaces trimmed, in
    /// order; none of a proxy's own answer to a tunnel (CONNECT).
    const std::vector<std::string>& CookiesSet() const { return cookiesSet_; }
    /// True once the latest answer's header has ended (its body, if any, follows).
    bool HeaderComplete() const { return headerDone_; }
    /// True once the header of the final answer (not a 1xx one) has ended.
    bool FinalHeaderComplete() const { return finalHeaderDone_; }

    /// Throws what the sink threw; does nothing unless the transfer ended SinkFailed.
    void RethrowSinkFailure() const;

    /// Makes each piece of the answer draw on `gate` (which must outlive the transfer) before
    /// it is taken: a piece the gate holds back pauses the transfer's receiving, its bytes kept
    /// by libcurl, until Resume(). Set before the loop starts the transfer.
    void SetRateGate(RateGate* gate) { gate_ = gate; }
    /// True while the gate holds a piece back. No time limit passes meanwhile, and the time
    /// held does not count against the low-speed rule.
    bool ReceivePaused() const { return receivePaused_; }
    /// Offers the held piece to the gate again (libcurl passes it on at once when the gate
    /// lets it through, else the transfer stays paused). Not from within libcurl's callbacks.
    void Resume();

private:
    friend class TransferLoop;
    using Clock = std::chrono::steady_clock;

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnConnected(void* user, char*, char*, int, int);

    /// Starts the clocks at `now`.
    void Begin(Clock::time_point now);
    /// The limit that `now` has passed, or End::Running.
    End PassedLimit(Clock::time_point now) const;
    /// How long until the nearest limit may pass.
    Clock::duration UntilNextLimit(Clock::time_point now) const;
    /// Leaves `paused` out of every clock.
    void Pause(Clock::duration paused);
    /// Records how libcurl ended it (a CURLcode).
    void Finish(int curlCode);

    EasyHandle& easy_;
    ByteSink& sink_;
    TransferLimits limits_;
    End end_ = End::Running;
    int curlCode_ = 0;
    long osErrno_ = 0;
    long connects_ = 0;
    long tunnelStatus_ = 0;
    char errorText_[256] = {};

    StatusLine status_;
    std::string location_;
    std::string retryAfter_;
    std::vector<std::string> cookiesSet_;
    bool headerDone_ = false;
    bool finalHeaderDone_ = false;
    std::exception_ptr sinkFailure_;
    RateGate* gate_ = nullptr;
    bool receivePaused_ = false;
    /// When the gate began to hold the piece it holds.
    Clock::time_point heldSince_;

    bool connected_ = false;
    Clock::time_point start_;
    /// When the request went out (the connection stood): the final header is due within the
    /// stall limit of it.
    Clock::time_point requestSent_;
    Clock::time_point lastByte_;
    /// Runs from the end of the final header: only body bytes count.
    LowSpeedRule pace_;
};

} // namespace ag

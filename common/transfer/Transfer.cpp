#include "common/transfer/Transfer.h"

#include "common/transfer/RateGate.h"

#include <curl/curl.h>

#include <algorithm>
#include <strings.h>
#include <utility>

namespace ag {

namespace {

static_assert(CURL_ERROR_SIZE <= 256, "the error buffer must hold libcurl's longest text");

/// libcurl's own connect limit: far beyond any of ours, which is the one that counts (ours
/// leaves out the time spent in the loop's hook; libcurl's cannot).
constexpr long kLibraryConnectLimitMs = 24L * 60 * 60 * 1000;

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

Transfer::Transfer(EasyHandle& easy, ByteSink& sink, TransferLimits limits)
    : easy_(easy), sink_(sink), limits_(limits), pace_(limits.lowSpeedWindow) {
    CURL* h = easy_.get();
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kLibraryConnectLimitMs);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
}

std::optional<std::string> Transfer::RedirectUrl() const {
    char* url = nullptr;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_REDIRECT_URL, &url) != CURLE_OK || url == nullptr)
        return std::nullopt;
    return std::string(url);
}

std::optional<std::string> Transfer::EffectiveUrl() const {
    char* url = nullptr;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr)
        return std::nullopt;
    return std::string(url);
}

void Transfer::Resume() {
    if (!std::exchange(receivePaused_, false))
        return;
    // The gate's hold is no slowness of the site's: it does not count against the pace.
    pace_.Pause(Clock::now() - heldSince_);
    // Unpaused, libcurl hands the held piece to OnBody at once, which may pause again.
    curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
}

void Transfer::RethrowSinkFailure() const {
    if (end_ == End::SinkFailed && sinkFailure_)
        std::rethrow_exception(sinkFailure_);
}

std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // A byte against the stall limit; no progress for the low-speed rule, which counts the
    // body only, nor for the header's due time.
    self.lastByte_ = Clock::now();
    const std::string_view line(data, length);
    if (auto status = StatusLine::Parse(line)) {
        // A new answer begins (the final one follows any 1xx): only its own lines count.
        self.status_ = std::move(*status);
        self.location_.clear();
        self.retryAfter_.clear();
        self.cookiesSet_.clear();
        self.headerDone_ = false;
    } else if (Trim(line).empty()) {
        self.headerDone_ = true;
        // An interim answer (1xx) is followed by another answer; the final one's body follows.
        const int code = self.status_.code;
        if (!self.finalHeaderDone_ && (code < 100 || code > 199)) {
            self.finalHeaderDone_ = true;
            self.pace_.Start(self.lastByte_);
        }
    } else if (!self.headerDone_ && length >= 9 && ::strncasecmp(data, "Location:", 9) == 0) {
        self.location_ = std::string(Trim(line.substr(9)));
    } else if (!self.headerDone_ && length >= 12 && ::strncasecmp(data, "Retry-After:", 12) == 0) {
        self.retryAfter_ = std::string(Trim(line.substr(12)));
    } else if (self.connected_ && !self.headerDone_ && length >= 11 &&
               ::strncasecmp(data, "Set-Cookie:", 11) == 0) {
        // Before the connection stands, an answer is the proxy's to a tunnel: no site's.
        self.cookiesSet_.emplace_back(Trim(line.substr(11)));
    }
    return length;
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    self.lastByte_ = Clock::now();
    // A piece held back has arrived all the same: no stall. libcurl offers it again on Resume.
    if (self.gate_ && !self.gate_->Take(length, self.lastByte_)) {
        self.receivePaused_ = true;
        self.heldSince_ = self.lastByte_;
        return CURL_WRITEFUNC_PAUSE;
    }
    self.pace_.Moved(length, self.lastByte_);
    try {
        self.sink_.Write(data, length);
    } catch (...) {
        // libcurl ends the transfer on this answer; the loop reports the sink's own failure.
        self.sinkFailure_ = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

int Transfer::OnConnected(void* user, char*, char*, int, int) {
    auto& self = *static_cast<Transfer*>(user);
    // The stall clock and the header's due time run from the moment the connection stands
    // (new or reused, through any tunnel) and the request goes out; before that only the
    // connect limit applies. A tunnel's own answer (CONNECT) came before: it is no header of
    // this request's answer.
    self.connected_ = true;
    self.requestSent_ = self.lastByte_ = Clock::now();
    self.finalHeaderDone_ = false;
    self.cookiesSet_.clear();
    self.pace_ = LowSpeedRule(self.limits_.lowSpeedWindow);
    return CURL_PREREQFUNC_OK;
}

void Transfer::Begin(Clock::time_point now) {
    end_ = End::Running;
    receivePaused_ = false;
    curlCode_ = 0;
    osErrno_ = 0;
    connects_ = 0;
    tunnelStatus_ = 0;
    errorText_[0] = '\0';
    status_ = {};
    location_.clear();
    retryAfter_.clear();
    cookiesSet_.clear();
    headerDone_ = false;
    finalHeaderDone_ = false;
    sinkFailure_ = nullptr;
    connected_ = false;
    start_ = requestSent_ = lastByte_ = now;
    pace_ = LowSpeedRule(limits_.lowSpeedWindow);
}

Transfer::End Transfer::PassedLimit(Clock::time_point now) const {
    // Held by the rate gate, the transfer waits for the user's limit, not for the site: a
    // limit of a few hundred bytes a second must not end it as a stall or a trickle.
    if (receivePaused_)
        return End::Running;
    if (!connected_)
        return now - start_ >= limits_.connect ? End::ConnectTimedOut : End::Running;
    // No byte at all is a stall, also while the header is due; some bytes and still no
    // final header is a late header.
    if (now - lastByte_ >= limits_.stall)
        return End::Stalled;
    if (!finalHeaderDone_ && now - requestSent_ >= limits_.stall)
        return End::HeaderLate;
    if (pace_.Broken(now))
        return End::Trickled;
    return End::Running;
}

Transfer::Clock::duration Transfer::UntilNextLimit(Clock::time_point now) const {
    if (receivePaused_)
        return limits_.stall;
    if (!connected_)
        return start_ + limits_.connect - now;
    // The low-speed rule is looked at on the loop's ordinary slices: it is never the nearest.
    // The header is due no later than a stall (the last byte came after the request).
    return (finalHeaderDone_ ? lastByte_ : requestSent_) + limits_.stall - now;
}

void Transfer::Pause(Clock::duration paused) {
    start_ += paused;
    requestSent_ += paused;
    lastByte_ += paused;
    pace_.Pause(paused);
}

void Transfer::Finish(int curlCode) {
    CURL* h = easy_.get();
    curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects_);
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus_);
    if (sinkFailure_) {
        end_ = End::SinkFailed;
        return;
    }
    curlCode_ = curlCode;
    if (curlCode == CURLE_OK) {
        end_ = End::Done;
        return;
    }
    // libcurl refuses a header line longer than CURL_MAX_HTTP_HEADER with "out of memory";
    // before the final header is whole, that is what the code means.
    if (curlCode == CURLE_OUT_OF_MEMORY && !finalHeaderDone_) {
        end_ = End::HeaderLineTooLong;
        return;
    }
    end_ = End::Failed;
    // libcurl keeps the system's error number from one transfer to the next; it belongs to
    // this one only when this one failed in the socket layer.
    if (curlCode == CURLE_COULDNT_CONNECT || curlCode == CURLE_SEND_ERROR ||
        curlCode == CURLE_RECV_ERROR)
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno_);
}

} // namespace ag

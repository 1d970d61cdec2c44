#include "common/transfer/TransferLoop.h"

#include "common/core/Exceptions.h"

#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ag {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

TransferLoop::TransferLoop() = default;

TransferLoop::~TransferLoop() {
    AbandonAll();
}

void TransferLoop::SetHook(Hook hook) {
    hook_ = std::move(hook);
}

void TransferLoop::Start(Transfer& transfer) {
    // A transfer started anew is no longer one that ended and was not yet reported.
    ended_.erase(std::remove(ended_.begin(), ended_.end(), &transfer), ended_.end());
    transfer.Begin(Clock::now());
    const CURLMcode added = curl_multi_add_handle(multi_.get(), transfer.Easy().get());
    if (added != CURLM_OK)
        throw Exception(std::string("Cannot start a request: ") + curl_multi_strerror(added));
    // Listed only once libcurl has taken the handle, so a failed start leaves nothing to undo
    // here.
    running_.push_back(&transfer);
}

void TransferLoop::Detach(Transfer& transfer) {
    // Taken out before its end, a transfer's connection is closed, never reused.
    curl_multi_remove_handle(multi_.get(), transfer.Easy().get());
    running_.erase(std::remove(running_.begin(), running_.end(), &transfer), running_.end());
}

// Abandoned transfers do not go to ended_, so Next never reports them. Run would look for its
// transfer forever after this, which is why Slice and CallHook throw once they have called it.
void TransferLoop::AbandonAll() {
    while (!running_.empty()) {
        Transfer& transfer = *running_.back();
        Detach(transfer);
        transfer.end_ = Transfer::End::Abandoned;
    }
}

void TransferLoop::CallHook() {
    if (!hook_)
        return;
    const auto before = Clock::now();
    inHook_ = true;
    try {
        hook_();
    } catch (...) {
        inHook_ = false;
        AbandonAll();
        throw;
    }
    inHook_ = false;
    // Time in the hook (a modal box, say) is not time spent waiting for a server.
    const auto spent = Clock::now() - before;
    for (Transfer* transfer : running_)
        transfer->Pause(spent);
}

void TransferLoop::Slice(curl_waitfd* watched) {
    const std::size_t endedBefore = ended_.size();
    int stillRunning = 0;
    const CURLMcode performed = curl_multi_perform(multi_.get(), &stillRunning);
    if (performed != CURLM_OK) {
        AbandonAll();
        throw Exception(std::string("Transfer error: ") + curl_multi_strerror(performed));
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = std::find_if(running_.begin(), running_.end(), [&](Transfer* t) {
            return t->Easy().get() == message->easy_handle;
        });
        if (found == running_.end())
            continue;
        Transfer& transfer = **found;
        // Read before Detach: the message belongs to the handle.
        const int result = static_cast<int>(message->data.result);
        Detach(transfer);
        transfer.Finish(result);
        ended_.push_back(&transfer);
    }

    const auto now = Clock::now();
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kSlice);
    for (std::size_t i = 0; i < running_.size();) {
        Transfer& transfer = *running_[i];
        const Transfer::End passed = transfer.PassedLimit(now);
        if (passed == Transfer::End::Running) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(transfer.UntilNextLimit(now));
            wait = std::clamp(left, std::chrono::milliseconds(1), wait);
            ++i;
            continue;
        }
        curl_easy_getinfo(transfer.Easy().get(), CURLINFO_NUM_CONNECTS, &transfer.connects_);
        Detach(transfer);
        transfer.end_ = passed;
        ended_.push_back(&transfer);
    }
    if (ended_.size() > endedBefore || running_.empty())
        return;

    curl_multi_poll(multi_.get(), watched, watched ? 1 : 0, static_cast<int>(wait.count()),
                    nullptr);
    CallHook();
}

std::vector<Transfer*> TransferLoop::Next(std::optional<Clock::time_point> until) {
    if (inHook_)
        throw std::logic_error("TransferLoop driven from its own hook");
    if (running_.empty() && ended_.empty() && until) {
        Wait(std::chrono::duration_cast<std::chrono::milliseconds>(*until - Clock::now()));
        return {};
    }
    // The time is checked between slices only, so a slow hook can carry the call past `until`.
    while (ended_.empty() && !running_.empty() && (!until || Clock::now() < *until))
        Slice();
    std::vector<Transfer*> ended(ended_.begin(), ended_.end());
    ended_.clear();
    return ended;
}

// Running transfers go on meanwhile. `stopWaiting` is asked before the clock, so it can end even a
// wait of zero length.
bool TransferLoop::Wait(std::chrono::milliseconds duration,
                        const std::function<bool()>& stopWaiting) {
    if (inHook_)
        throw std::logic_error("TransferLoop driven from its own hook");
    const auto deadline = Clock::now() + duration;
    for (;;) {
        if (stopWaiting && stopWaiting())
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        if (!running_.empty()) {
            Slice();
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        const auto slice =
            std::clamp(left, std::chrono::milliseconds(1),
                       std::chrono::duration_cast<std::chrono::milliseconds>(kSlice));
        // With no transfer in it, the poll is a plain sleep.
        curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(slice.count()), nullptr);
        CallHook();
    }
}

bool TransferLoop::WaitForSocket(int fd, bool forWrite, Clock::time_point until) {
    if (inHook_)
        throw std::logic_error("TransferLoop driven from its own hook");
    curl_waitfd watched{};
    watched.fd = fd;
    watched.events = forWrite ? CURL_WAIT_POLLOUT : CURL_WAIT_POLLIN;
    for (;;) {
        const auto now = Clock::now();
        if (now >= until)
            return false;
        watched.revents = 0;
        if (!running_.empty()) {
            Slice(&watched);
        } else {
            const auto slice =
                std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(until - now),
                           std::chrono::milliseconds(1),
                           std::chrono::duration_cast<std::chrono::milliseconds>(kSlice));
            curl_multi_poll(multi_.get(), &watched, 1, static_cast<int>(slice.count()), nullptr);
            CallHook();
        }
        if (watched.revents != 0)
            return true;
    }
}

Transfer::End TransferLoop::Run(Transfer& transfer) {
    if (inHook_)
        throw std::logic_error("TransferLoop driven from its own hook");
    Start(transfer);
    for (;;) {
        // Start removed any older entry of this transfer, so one found here is from this run;
        // others that end meanwhile stay for Next.
        const auto found = std::find(ended_.begin(), ended_.end(), &transfer);
        if (found != ended_.end()) {
            ended_.erase(found);
            break;
        }
        Slice();
    }
    transfer.RethrowSinkFailure();
    return transfer.Ended();
}

} // namespace ag

#pragma once

#include "common/core/ByteSink.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace ag {

/// The requests of an album run, made by one program's HTTP client with that program's request
/// lines and rules.
class AlbumRequests {
public:
    enum class Kind { Page, Photo };

    /// One request. The sink and `lastAddress` are the caller's and live until the request's
    /// `done` has been called, or until FetchMany has thrown.
    struct Request {
        Kind kind = Kind::Page;
        std::string address;
        /// A photo's referring page (empty for none); a page goes with the client's own.
        std::string referer;
        ByteSink* sink = nullptr;
        /// When set, receives before `done` the address the request ended at.
        std::string* lastAddress = nullptr;
        /// When set, receives before `done` the status of a page's answer whose body is
        /// delivered although it gives no page ("404 Not Found", with its tries as
        /// texts::WithTries gives them), from a program that reads such a page as a page
        /// without photos; left as it is otherwise.
        std::string* errorStatus = nullptr;
    };
    using Next = std::function<std::optional<Request>()>;
    using Done = std::function<void(int index, std::exception_ptr failure)>;

    virtual ~AlbumRequests() = default;

    /// The most requests FetchMany runs at once (1: one after another).
    virtual int MaxWidth() const = 0;

    /// Runs requests up to `width` (1 to MaxWidth()) at a time: whenever a place is free,
    /// `next` is asked for the next request. It may give none for now and is asked again once
    /// a request has ended; the call returns when it gives none with no request under way.
    /// `done(index, failure)` follows each request's end, `index` counting the requests from 0
    /// in the order `next` gave them, `failure` empty when the body arrived whole. What `next`,
    /// `done` or a pump throws ends the call at once, the requests under way abandoned.
    virtual void FetchMany(int width, const Next& next, const Done& done) = 0;

    /// The reason a photo whose request or file failed with `failure` fails alone, the job
    /// going on; rethrows `failure` when it ends the job.
    virtual std::string PhotoFailure(std::exception_ptr failure) const = 0;

    /// Why a photo at `address` cannot be requested at all, as its download would fail
    /// (PhotoFailure's reason); empty when it can be tried. A listing asks, as it requests
    /// nothing.
    virtual std::string Refusal(const std::string& address) const {
        (void)address;
        return {};
    }

    /// While requests run or wait, `check` (none when empty) is asked every 100 ms or so; once
    /// it gives true the request under way stops at once and ends with EInterrupted. Kept until
    /// it is replaced; requests that cannot be stopped ignore it.
    virtual void SetAbortCheck(std::function<bool()> check) { (void)check; }
};

} // namespace ag

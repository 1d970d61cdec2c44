#pragma once

#include "common/core/ByteSink.h"
#include "common/core/Exceptions.h"
#include "common/transfer/RequestEngine.h"
#include "common/transfer/SiteClient.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace albumgrab {

/// The server answered with a status that is no success (3xx, 4xx, 5xx, or 2xx with a
/// Location). Message: the status code and reason phrase as the server sent them ("404 Not
/// Found"), a reason phrase of more than ag::texts::kMaxShownCharacters characters cut with "…".
class EIdProtocolReplyError : public ag::Exception {
public:
    EIdProtocolReplyError(int code, const std::string& message) : Exception(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

/// No answer: the name did not resolve, the connection failed, broke or stalled, or the
/// address is not http or https. Message: "Socket Error # <number>\r\n<text>".
class EIdSocketError : public ag::Exception {
public:
    EIdSocketError(int number, const std::string& text)
        : Exception("Socket Error # " + std::to_string(number) + "\r\n" + text), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

/// A Location that leads a request from https to http is not followed: nothing is requested
/// there. Message: ag::texts::kHttpsToHttpRefused.
class ERedirectRefused : public ag::Exception {
public:
    ERedirectRefused() : Exception(ag::texts::kHttpsToHttpRefused) {}
};

/// The HTTP client of the window (`Getter`): HTTP/1.1 GET requests carrying exactly these
/// lines, in this order, and nothing else:
///   GET <path and query> HTTP/1.1
///   Host: <host[:port]>
///   Accept: <Request.Accept>
///   Referer: <the request's referring page>        (only when not empty)
///   User-Agent: <Request.UserAgent>
///   Cookie: <the cookies that belong to the address>   (only after SetCookies, when any do)
/// Connections are kept and reused from request to request for the client's whole life. Only
/// http and https addresses are requested. Every request runs on one ag::RequestEngine: its
/// tries, its retry at a Location, its time limits, pump and abort check.
///
/// Proxies (see SetProxy) are chosen as libcurl would and used by libcurl: through an HTTP
/// proxy an http request
/// names its address in absolute form ("GET http://host[:port]/path HTTP/1.1", the port only
/// when the address names one other than 80) and carries the same lines otherwise (libcurl's
/// own "Proxy-Connection: Keep-Alive" is left out); an https request goes through a CONNECT
/// tunnel ("CONNECT host:port HTTP/1.1", "Host: host:port", "Proxy-Connection: Keep-Alive",
/// libcurl's lines) and is then sent as above, inside the tunnel. Every request
/// has a connect time limit and fails when no byte arrives for the stall limit, or when it
/// trickles (see SetTimeLimits). Its options are ag::SiteClient's.
class HttpClient : public ag::SiteClient {
public:
    struct RequestSettings {
        std::string Accept = "text/html, */*";
        std::string UserAgent = "Opera/9.0";
    };

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The lines every request carries.
    RequestSettings Request;

    /// GETs `address` into `sink`, `referer` as its referring page (no Referer line when
    /// empty), body bytes written as they arrive (never held whole in memory); the sink is
    /// emptied with Clear() before each try. A 2xx answer without Location returns normally.
    /// Any other answer writes its body all the same and then throws EIdProtocolReplyError;
    /// no Location is followed (Location() names it). No answer throws EIdSocketError. A
    /// failure of the sink goes on as the sink's own exception. An address without scheme and
    /// host goes to the host of the previous request.
    void Get(const std::string& address, ag::ByteSink& sink, const std::string& referer = {});

    /// As Get, with at most one retry: when the answer fails naming a Location, that Location
    /// is fetched into the sink, emptied first, with the same referring page; the body of the
    /// answer that named it is not written. A Location that leads from an https address to an
    /// http one is not requested: ERedirectRefused. A failure of the retry goes on as Get's.
    /// `lastAddress`, when given, receives the address the fetch ended at, on success and
    /// failure alike: `address`, or the Location.
    void Fetch(const std::string& address, ag::ByteSink& sink, const std::string& referer = {},
               std::string* lastAddress = nullptr);

    /// Location header of the last answer, resolved to an absolute address; empty when the
    /// last answer had none or there was no answer.
    const std::string& Location() const;

    /// The referring page of the last request started (empty before any): the window's Getter
    /// keeps it from job to job, and a job's pages carry it.
    const std::string& LastReferer() const;

    /// Past a time limit (see ag::SiteClient::SetTimeLimits) Get throws EIdSocketError (number
    /// CURLE_OPERATION_TIMEDOUT, text "Operation timed out: ..." naming the limit); a header
    /// line longer than libcurl takes throws EIdSocketError (number CURLE_RECV_ERROR, text
    /// texts::kHeaderLineTooLong). Without a proxy given (SetProxy), http_proxy (only in lower
    /// case: libcurl leaves HTTP_PROXY alone, since a CGI program gets the request header
    /// "Proxy:" under that name) is read for http, https_proxy or HTTPS_PROXY for https, else
    /// all_proxy or ALL_PROXY; none for a host that no_proxy or NO_PROXY names.

    /// One request of GetParallel: its address, its referring page (no Referer line when
    /// empty), its sink, and where to put the address it ended at (its own, or the Location it
    /// was tried again at or refused to go to), when wanted. The sink and that text must live
    /// until the request's `done` has been called, or until GetParallel has thrown.
    using ParallelRequest = ag::RequestEngine::Request;

    /// Runs requests up to `width` (1 to kMaxWidth) at a time, over up to `width`
    /// connections that are kept alive from call to call, as ag::RequestEngine::RunParallel
    /// says (`next` is asked whenever a place is free and the process can open a few more
    /// files). Each request ends as Fetch would end it, its retries as SetRetries says (a
    /// request waiting to be tried again keeps its place). Then `done(index, failure)` is
    /// called, `index` counting the requests from 0 in the order `next` gave them, `failure`
    /// empty on success or the exception Fetch would have thrown. The pump and the abort check
    /// run as in Get; what they throw goes on at once, every request in flight or waiting
    /// abandoned (its connection closed, no `done` for it).
    void GetParallel(int width, const std::function<std::optional<ParallelRequest>()>& next,
                     const std::function<void(int index, std::exception_ptr failure)>& done);

    /// Tries the last Get or Fetch made of its last address (1 unless it was retried).
    int Tries() const { return tries_; }

private:
    struct Impl;
    /// Runs `request` on the engine, following at most `locations` Locations, and throws its
    /// failure.
    void Run(const ag::RequestEngine::Request& request, int locations);

    Impl& impl_;
    int tries_ = 0;
};

} // namespace albumgrab

// Both programs' clients running requests in parallel against a scripted loopback server: each
// request ends on its own (a Location, a redirect chain, retries of transient failures, a
// failing sink, a refused address, an error status) while the others go on. A row is a set of
// requests, how the server answers each, and the width and retries of the run; each program's
// column is how every request of the row ends in that program's client. The current client
// takes an answer that is no success as its failure and tries one Location; the legacy one
// gives every answer with its status and follows redirects up to its limit.

#include "albumgrab-legacy/Http10Client.h"
#include "albumgrab-legacy/HttpRequestError.h"
#include "albumgrab/HttpClient.h"
#include "common/core/Exceptions.h"

#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::ScriptedServer;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

// --- Replies ---------------------------------------------------------------------------------

Reply Ok(std::string body) {
    return Reply::Ok(std::move(body));
}

/// Answered only after a while: a request that is still in flight while the others end.
Reply Slow(std::string body) {
    return agtest::SlowReply(std::move(body), 400ms);
}

/// 503 that asks for a retry at once, so that no row waits the backoff.
Reply Unavailable() {
    return agtest::UnavailableReply(0);
}

/// Ten of a thousand announced body bytes, then the connection is closed.
Reply CutShort() {
    Reply reply = Reply::Ok(std::string(1000, 'x'));
    reply.dropAfter = 10;
    return reply;
}

Reply Moved(std::string location) {
    return Reply::Redirect(302, std::move(location));
}

// --- How a request ends ----------------------------------------------------------------------

/// How one request ends in one program's client.
struct End {
    enum class Kind { Answer, ReplyError, RequestError, SinkError };
    Kind kind = Kind::Answer;
    /// Answer: the sink's bytes. ReplyError, SinkError: the message. RequestError: part of it.
    std::string text;
    /// Answer: its status, as the client gives it (the current one delivers only a 200).
    /// ReplyError: the status code of the failure.
    int status = 200;
    /// Requests the server gets for the request's own target.
    int times = 1;
    /// Tries of its last hop, where the client tells them.
    int tries = 1;
    /// Where its last hop went, as a target of the site; empty: its own address.
    std::string lastTarget;

    End Times(int n) const {
        End end = *this;
        end.times = n;
        return end;
    }
    End Tries(int n) const {
        End end = *this;
        end.tries = n;
        return end;
    }
    End At(std::string target) const {
        End end = *this;
        end.lastTarget = std::move(target);
        return end;
    }
};

End Stored(std::string body) {
    return {End::Kind::Answer, std::move(body), 200, 1, 1, {}};
}
End Answered(int status, std::string body) {
    return {End::Kind::Answer, std::move(body), status, 1, 1, {}};
}
End ReplyError(int code, std::string message) {
    return {End::Kind::ReplyError, std::move(message), code, 1, 1, {}};
}
End RequestError(std::string part) {
    return {End::Kind::RequestError, std::move(part), 0, 1, 1, {}};
}
End SinkError() {
    return {End::Kind::SinkError, agtest::FailingSink::kMessage, 0, 1, 1, {}};
}

struct RequestRow {
    /// A target of the site, or an address of its own ("{closed}" stands for 127.0.0.1 at a
    /// port where nothing listens).
    std::string target;
    /// The answers to its tries, in order (the last one repeats); none for an address off the
    /// site.
    std::vector<Reply> replies;
    End current;
    End legacy;
    bool failingSink = false;
};

/// A target that an answer leads to: requested with the Referer of the request it answers.
struct HopRow {
    std::string target;
    std::vector<Reply> replies;
    std::string requestedFor;
    /// Requests the server gets for it from each client.
    int currentTimes = 1;
    int legacyTimes = 1;
};

struct ParallelCase {
    const char* name;
    int width;
    int retries;
    std::vector<RequestRow> requests;
    std::vector<HopRow> hops = {};
};

using agtest::PrintTo;

// --- The two clients -------------------------------------------------------------------------

struct Planned {
    std::string address;
    std::string referer;
    ag::ByteSink* sink;
};

/// What a client told of a request's end; what it does not tell is left unset.
struct Told {
    std::optional<int> status;
    std::exception_ptr failure;
    std::string lastAddress;
    std::optional<int> tries;
};

using TellEnd = std::function<void(int index, Told told)>;

void RunCurrent(int width, int retries, const std::vector<Planned>& requests, const TellEnd& tell) {
    albumgrab::HttpClient client;
    client.SetRetries(retries);
    std::vector<std::string> lastAddresses(requests.size());
    std::size_t given = 0;
    client.GetParallel(
        width,
        [&]() -> std::optional<albumgrab::HttpClient::ParallelRequest> {
            if (given == requests.size())
                return std::nullopt;
            const Planned& request = requests[given];
            return albumgrab::HttpClient::ParallelRequest{request.address, request.referer,
                                                          request.sink, &lastAddresses[given++]};
        },
        [&](int index, std::exception_ptr failure) {
            tell(index, {std::nullopt, failure, lastAddresses[static_cast<std::size_t>(index)],
                         std::nullopt});
        });
}

void RunLegacy(int width, int retries, const std::vector<Planned>& requests, const TellEnd& tell) {
    legacy::Http10Client client;
    client.SetRetries(retries);
    std::size_t given = 0;
    client.GetParallel(
        width,
        [&]() -> std::optional<legacy::Http10Client::ParallelRequest> {
            if (given == requests.size())
                return std::nullopt;
            const Planned& request = requests[given++];
            return legacy::Http10Client::ParallelRequest{request.address, request.sink};
        },
        [&](int index, legacy::Http10Client::Outcome outcome) {
            tell(index, {outcome.status, outcome.failure, outcome.lastAddress, outcome.tries});
        });
}

/// A program: its client, its column of a row, the failure it gives when no answer comes, and
/// whether a request carries its referring page.
struct Program {
    const char* name;
    void (*run)(int width, int retries, const std::vector<Planned>& requests, const TellEnd& tell);
    End RequestRow::*end;
    int HopRow::*times;
    bool (*isRequestError)(const ag::Exception& failure);
    bool sendsReferer;
};

const Program kCurrent{"Current",
                       RunCurrent,
                       &RequestRow::current,
                       &HopRow::currentTimes,
                       [](const ag::Exception& failure) {
                           return dynamic_cast<const albumgrab::EIdSocketError*>(&failure) !=
                                  nullptr;
                       },
                       true};
const Program kLegacy{"Legacy",
                      RunLegacy,
                      &RequestRow::legacy,
                      &HopRow::legacyTimes,
                      [](const ag::Exception& failure) {
                          return dynamic_cast<const legacy::EHttpRequestError*>(&failure) !=
                                 nullptr;
                      },
                      false};

std::string RefererOf(const std::string& target) {
    return "http://pages.test" + target + "/?do=full_image";
}

/// Checks that `failure` is the failure `end` describes.
void ExpectFailure(const std::exception_ptr& failure, const End& end, const Program& program,
                   const std::string& target) {
    ASSERT_TRUE(failure) << target << " was reported done";
    try {
        std::rethrow_exception(failure);
    } catch (const albumgrab::EIdProtocolReplyError& e) {
        EXPECT_EQ(end.kind, End::Kind::ReplyError) << target << ": " << e.what();
        EXPECT_EQ(e.Code(), end.status) << target;
        EXPECT_EQ(std::string(e.what()), end.text) << target;
    } catch (const ag::EWriteError& e) {
        EXPECT_EQ(end.kind, End::Kind::SinkError) << target << ": " << e.what();
        EXPECT_EQ(std::string(e.what()), end.text) << target;
    } catch (const ag::Exception& e) {
        EXPECT_EQ(end.kind, End::Kind::RequestError) << target << ": " << e.what();
        EXPECT_TRUE(program.isRequestError(e)) << target << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(end.text), std::string::npos)
            << target << ": " << e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << target << " failed with an unexpected kind of failure: " << e.what();
    }
}

class ClientParallelEnds : public testing::TestWithParam<std::tuple<Program, ParallelCase>> {};

TEST_P(ClientParallelEnds, EachRequestAsItsOwnAnswersSay) {
    const auto& [program, c] = GetParam();
    ScriptedServer site;
    const std::string closed = "127.0.0.1:" + std::to_string(agtest::ClosedPort());
    const auto addressOf = [&](std::string target) {
        if (target.starts_with("/"))
            return site.Base() + target;
        if (const auto at = target.find("{closed}"); at != std::string::npos)
            target.replace(at, 8, closed);
        return target;
    };
    for (const RequestRow& row : c.requests)
        if (row.target.starts_with("/"))
            site.Script(row.target, row.replies);
    for (const HopRow& hop : c.hops)
        site.Script(hop.target, hop.replies);

    std::vector<agtest::StringSink> sinks(c.requests.size());
    agtest::FailingSink failingSink;
    std::vector<Planned> planned;
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
        const RequestRow& row = c.requests[i];
        planned.push_back({addressOf(row.target), RefererOf(row.target),
                           row.failingSink ? static_cast<ag::ByteSink*>(&failingSink) : &sinks[i]});
    }
    std::map<int, std::vector<Told>> reported;
    program.run(c.width, c.retries, planned,
                [&](int index, Told told) { reported[index].push_back(std::move(told)); });

    EXPECT_EQ(reported.size(), c.requests.size()) << "an index that no request had";
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
        const RequestRow& row = c.requests[i];
        const End& end = row.*program.end;
        const auto found = reported.find(static_cast<int>(i));
        ASSERT_NE(found, reported.end()) << row.target << " was never reported";
        ASSERT_EQ(found->second.size(), 1u) << row.target << " was reported more than once";
        const Told& told = found->second.front();
        if (end.kind == End::Kind::Answer) {
            EXPECT_FALSE(told.failure) << row.target << " failed";
            EXPECT_EQ(sinks[i].text, end.text) << row.target;
        } else {
            ExpectFailure(told.failure, end, program, row.target);
        }
        if (told.status) {
            EXPECT_EQ(*told.status, end.kind == End::Kind::Answer ? end.status : 0) << row.target;
        }
        if (told.tries) {
            EXPECT_EQ(*told.tries, end.tries) << row.target;
        }
        EXPECT_EQ(told.lastAddress, addressOf(end.lastTarget.empty() ? row.target : end.lastTarget))
            << row.target;
        if (row.target.starts_with("/")) {
            EXPECT_EQ(site.Server().TimesRequested(row.target), end.times) << row.target;
        }
    }

    // Every try goes out with its own request's Referer, a hop's too, in a program that sends
    // one; with none in the other.
    std::map<std::string, std::string> referers;
    for (const RequestRow& row : c.requests)
        referers[row.target] = RefererOf(row.target);
    for (const HopRow& hop : c.hops) {
        referers[hop.target] = RefererOf(hop.requestedFor);
        EXPECT_EQ(site.Server().TimesRequested(hop.target), hop.*program.times) << hop.target;
    }
    for (const auto& request : site.Server().Requests())
        EXPECT_EQ(request.Header("Referer"),
                  program.sendsReferer ? referers[request.target] : std::string())
            << request.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClientParallelEnds,
    testing::Combine(
        testing::Values(kCurrent, kLegacy),
        testing::Values(
            // The retry at a Location goes out while the others are still waiting for theirs.
            ParallelCase{"LocationRetriedWhileOthersRun",
                         4,
                         0,
                         {{"/one", {Slow("one")}, Stored("one"), Stored("one")},
                          {"/moved",
                           {Moved("/there")},
                           Stored("there").At("/there"),
                           Stored("there").At("/there")},
                          {"/two", {Slow("two")}, Stored("two"), Stored("two")}},
                         {{"/there", {Ok("there")}, "/moved"}}},
            ParallelCase{"RelativeLocationAmongFewerPlaces",
                         2,
                         0,
                         {{"/one", {Slow("one")}, Stored("one"), Stored("one")},
                          {"/a/moved",
                           {Moved("elsewhere")},
                           Stored("elsewhere").At("/a/elsewhere"),
                           Stored("elsewhere").At("/a/elsewhere")},
                          {"/two", {Ok("two")}, Stored("two"), Stored("two")},
                          {"/three", {Ok("three")}, Stored("three"), Stored("three")}},
                         {{"/a/elsewhere", {Ok("elsewhere")}, "/a/moved"}}},
            // One retry at a Location in the current client, as for a single request: the
            // second Location is the end. The legacy one follows the chain.
            ParallelCase{"SecondLocationIsNotFollowed",
                         4,
                         0,
                         {{"/moved",
                           {Moved("/there")},
                           ReplyError(302, "302 Found").At("/there"),
                           Stored("further").At("/further")},
                          {"/one", {Slow("one")}, Stored("one"), Stored("one")}},
                         {{"/there", {Moved("/further")}, "/moved"},
                          {"/further", {Ok("further")}, "/moved", 0, 1}}},
            // An answer with a Location goes to the Location in the current client, not to a
            // retry of the same address; the legacy one follows no Location of a 503.
            ParallelCase{"LocationComesBeforeRetry",
                         4,
                         2,
                         {{"/busy",
                           {[] {
                               Reply reply = Unavailable();
                               reply.headers.emplace_back("Location", "/there");
                               return reply;
                           }()},
                           Stored("there").At("/there"),
                           Answered(503, "busy").Times(3).Tries(3)},
                          {"/one", {Slow("one")}, Stored("one"), Stored("one")}},
                         {{"/there", {Ok("there")}, "/busy", 1, 0}}},
            ParallelCase{"SinkFailureFailsOnlyItsRequest",
                         4,
                         2,
                         {{"/a",
                           {Ok(std::string(200000, 'a'))},
                           Stored(std::string(200000, 'a')),
                           Stored(std::string(200000, 'a'))},
                          {"/full", {Ok(std::string(200000, 'f'))}, SinkError(), SinkError(), true},
                          {"/slow", {Slow("slow")}, Stored("slow"), Stored("slow")},
                          {"/d", {Ok("d")}, Stored("d"), Stored("d")}}},
            ParallelCase{"SinkFailureWithFewerPlaces",
                         2,
                         0,
                         {{"/full", {Ok(std::string(200000, 'f'))}, SinkError(), SinkError(), true},
                          {"/a", {Ok("a")}, Stored("a"), Stored("a")},
                          {"/b", {Ok("b")}, Stored("b"), Stored("b")},
                          {"/c", {Ok("c")}, Stored("c"), Stored("c")}}},
            // The sink holds the answer of the last try only.
            ParallelCase{"UnavailableThenServedAmongOthers",
                         4,
                         1,
                         {{"/one", {Slow("one")}, Stored("one"), Stored("one")},
                          {"/flaky",
                           {Unavailable(), Ok("second")},
                           Stored("second").Times(2),
                           Stored("second").Times(2).Tries(2)},
                          {"/two", {Slow("two")}, Stored("two"), Stored("two")}}},
            // A request waiting for its retry keeps its place; the others take the second one.
            ParallelCase{"RetryKeepsItsPlace",
                         2,
                         1,
                         {{"/flaky",
                           {Unavailable(), Ok("second")},
                           Stored("second").Times(2),
                           Stored("second").Times(2).Tries(2)},
                          {"/a", {Ok("a")}, Stored("a"), Stored("a")},
                          {"/b", {Ok("b")}, Stored("b"), Stored("b")},
                          {"/c", {Ok("c")}, Stored("c"), Stored("c")}}},
            ParallelCase{"RetriedWhileTheOthersEnd",
                         2,
                         2,
                         {{"/busy",
                           {Unavailable(), Unavailable(), Ok("at last")},
                           Stored("at last").Times(3),
                           Stored("at last").Times(3).Tries(3)},
                          {"/a", {Slow("a")}, Stored("a"), Stored("a")},
                          {"/b", {Ok("b")}, Stored("b"), Stored("b")}}},
            ParallelCase{"CutShortThenServed",
                         4,
                         1,
                         {{"/cut",
                           {CutShort(), Ok("whole")},
                           Stored("whole").Times(2),
                           Stored("whole").Times(2).Tries(2)},
                          {"/one", {Slow("one")}, Stored("one"), Stored("one")}}},
            // The current client names the tries of a failure; the legacy one gives the last
            // answer with its status.
            ParallelCase{"RetriesSpentNameTheTries",
                         4,
                         2,
                         {{"/down",
                           {Unavailable()},
                           ReplyError(503, "503 Service Unavailable (попыток: 3)").Times(3),
                           Answered(503, "busy").Times(3).Tries(3)},
                          {"/one", {Ok("one")}, Stored("one"), Stored("one")}}},
            ParallelCase{"CutEveryTimeNamesTheTries",
                         4,
                         1,
                         {{"/cut",
                           {CutShort()},
                           RequestError("(попыток: 2)").Times(2),
                           RequestError("failed").Times(2).Tries(2)},
                          {"/one", {Ok("one")}, Stored("one"), Stored("one")}}},
            ParallelCase{"UnavailableWithoutRetries",
                         4,
                         0,
                         {{"/down",
                           {Unavailable()},
                           ReplyError(503, "503 Service Unavailable"),
                           Answered(503, "busy")},
                          {"/one", {Ok("one")}, Stored("one"), Stored("one")}}},
            ParallelCase{"NotFoundIsNotRetried",
                         4,
                         2,
                         {{"/gone",
                           {Reply::Status(404, "Not Found")},
                           ReplyError(404, "404 Not Found"),
                           Answered(404, "")},
                          {"/one", {Ok("one")}, Stored("one"), Stored("one")}}},
            ParallelCase{"StatusesBodiesAndRedirectsAsTheyCame",
                         3,
                         0,
                         {{"/a", {Slow("a")}, Stored("a"), Stored("a")},
                          {"/b",
                           {Reply::Status(404, "Not Found", "missing")},
                           ReplyError(404, "404 Not Found"),
                           Answered(404, "missing")},
                          {"/c",
                           {Reply::Redirect(302, "/c/next", "dropped")},
                           Stored("c").At("/c/next"),
                           Stored("c").At("/c/next")}},
                         {{"/c/next", {Ok("c")}, "/c"}}},
            // The legacy client refuses an https address before any request; the current one
            // finds nothing listening there.
            ParallelCase{"RefusedAddressFailsAlone",
                         2,
                         0,
                         {{"https://{closed}/a.jpg",
                           {},
                           RequestError("Socket Error # "),
                           RequestError("https").Tries(0)},
                          {"/b", {Ok("b")}, Stored("b"), Stored("b")}}},
            // The current client tries the Location once; the legacy one gives up past its
            // limit of redirects.
            ParallelCase{"EndlessRedirectFailsAlone",
                         2,
                         0,
                         {{"/loop",
                           {Reply::Redirect(302, "/loop")},
                           ReplyError(302, "302 Found").Times(2),
                           RequestError("more than 10 redirects").Times(11)},
                          {"/b", {Slow("b")}, Stored("b"), Stored("b")}}},
            ParallelCase{"OneAtATime",
                         1,
                         0,
                         {{"/a", {Ok("a")}, Stored("a"), Stored("a")},
                          {"/b",
                           {Reply::Status(500, "Server Error", "oops")},
                           ReplyError(500, "500 Server Error"),
                           Answered(500, "oops")},
                          {"/c", {Ok("c")}, Stored("c"), Stored("c")}}})),
    agtest::CaseName<ClientParallelEnds::ParamType>);

} // namespace

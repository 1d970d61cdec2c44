// HttpClient::GetParallel against a scripted loopback server: each request of a parallel run
// ends on its own (the retry at a Location, retries of transient failures, a failing sink)
// while the others go on; a wait before a retry ends when asked to; an abort ends them all.

#include "albumgrab/HttpClient.h"
#include "common/core/Exceptions.h"
#include "common/core/StagedFile.h"

#include "tests/support/CaseName.h"
#include "tests/support/FolderListing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StringSink.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using agtest::LoopbackServer;
using agtest::ScriptedServer;
using albumgrab::EIdProtocolReplyError;
using albumgrab::EIdSocketError;
using albumgrab::HttpClient;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

// --- Replies ---------------------------------------------------------------------------------

Reply Ok(std::string body) {
    return Reply::Ok(std::move(body));
}

/// Answered only after a while: a request that is still in flight while the others end.
Reply Slow(std::string body, std::chrono::milliseconds after = 400ms) {
    Reply reply = Reply::Ok(std::move(body));
    reply.headStall = after;
    return reply;
}

/// 503 that asks for a retry after `seconds` (0: at once, so that no row waits the backoff).
Reply Unavailable(int seconds = 0) {
    Reply reply = Reply::Status(503, "Service Unavailable", "busy");
    reply.headers.emplace_back("Retry-After", std::to_string(seconds));
    return reply;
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

std::string RefererOf(const std::string& target) {
    return "http://pages.test" + target + "/?do=full_image";
}

// --- How each request of a parallel run ends --------------------------------------------------

/// How one request is to end.
struct Outcome {
    enum class Kind { Stored, ReplyError, SocketError, SinkError };
    Kind kind = Kind::Stored;
    /// Stored: the sink's bytes. ReplyError: the message. SocketError: part of the message.
    /// SinkError: the sink's message.
    std::string text;
    int code = 0; ///< ReplyError: the status code
};

Outcome Stored(std::string body) {
    return {Outcome::Kind::Stored, std::move(body)};
}
Outcome ReplyError(int code, std::string message) {
    return {Outcome::Kind::ReplyError, std::move(message), code};
}
Outcome SocketError(std::string part) {
    return {Outcome::Kind::SocketError, std::move(part)};
}
Outcome SinkError() {
    return {Outcome::Kind::SinkError, agtest::FailingSink::kMessage};
}

struct RequestRow {
    std::string target;
    /// The answers to its tries, in order (the last one repeats).
    std::vector<Reply> replies;
    Outcome outcome;
    /// Requests the server gets for the target.
    int times = 1;
    bool failingSink = false;
};

/// A target that a Location names: requested with the Referer of the request that it answers.
struct LocationRow {
    std::string target;
    std::vector<Reply> replies;
    std::string requestedFor;
    int times = 1;
};

struct ParallelCase {
    const char* name;
    int width;
    int retries;
    std::vector<RequestRow> requests;
    std::vector<LocationRow> locations = {};
};

using agtest::PrintTo;

/// Checks that `failure` is the failure `outcome` describes.
void ExpectFailure(const std::exception_ptr& failure, const Outcome& outcome,
                   const std::string& target) {
    ASSERT_TRUE(failure) << target << " was reported done";
    try {
        std::rethrow_exception(failure);
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(outcome.kind, Outcome::Kind::ReplyError) << target << ": " << e.what();
        EXPECT_EQ(e.Code(), outcome.code) << target;
        EXPECT_EQ(std::string(e.what()), outcome.text) << target;
    } catch (const EIdSocketError& e) {
        EXPECT_EQ(outcome.kind, Outcome::Kind::SocketError) << target << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(outcome.text), std::string::npos)
            << target << ": " << e.what();
    } catch (const ag::EWriteError& e) {
        EXPECT_EQ(outcome.kind, Outcome::Kind::SinkError) << target << ": " << e.what();
        EXPECT_EQ(std::string(e.what()), outcome.text) << target;
    } catch (const std::exception& e) {
        ADD_FAILURE() << target << " failed with an unexpected kind of failure: " << e.what();
    }
}

class GetParallelEnds : public testing::TestWithParam<ParallelCase> {};

TEST_P(GetParallelEnds, EachRequestAsItsOwnAnswersSay) {
    const ParallelCase& c = GetParam();
    ScriptedServer site;
    for (const RequestRow& row : c.requests)
        site.Script(row.target, row.replies);
    for (const LocationRow& row : c.locations)
        site.Script(row.target, row.replies);

    HttpClient client;
    client.SetRetries(c.retries);
    std::vector<agtest::StringSink> sinks(c.requests.size());
    std::vector<agtest::FailingSink> failingSinks(c.requests.size());
    std::size_t given = 0;
    std::map<int, std::vector<std::exception_ptr>> reported;
    client.GetParallel(
        c.width,
        [&]() -> std::optional<HttpClient::ParallelRequest> {
            if (given == c.requests.size())
                return std::nullopt;
            const RequestRow& row = c.requests[given];
            ag::ByteSink* sink =
                row.failingSink ? static_cast<ag::ByteSink*>(&failingSinks[given]) : &sinks[given];
            ++given;
            return HttpClient::ParallelRequest{site.Base() + row.target, RefererOf(row.target),
                                               sink};
        },
        [&](int index, std::exception_ptr failure) { reported[index].push_back(failure); });

    for (std::size_t i = 0; i < c.requests.size(); ++i) {
        const RequestRow& row = c.requests[i];
        const auto found = reported.find(static_cast<int>(i));
        ASSERT_NE(found, reported.end()) << row.target << " was never reported";
        ASSERT_EQ(found->second.size(), 1u) << row.target << " was reported more than once";
        const std::exception_ptr& failure = found->second.front();
        if (row.outcome.kind == Outcome::Kind::Stored) {
            EXPECT_FALSE(failure) << row.target << " failed";
            EXPECT_EQ(sinks[i].text, row.outcome.text) << row.target;
        } else {
            ExpectFailure(failure, row.outcome, row.target);
        }
        EXPECT_EQ(site.Server().TimesRequested(row.target), row.times) << row.target;
    }
    EXPECT_EQ(reported.size(), c.requests.size()) << "an index that no request had";

    // Every try goes out with its own request's Referer, the retry at a Location too.
    std::map<std::string, std::string> referers;
    for (const RequestRow& row : c.requests)
        referers[row.target] = RefererOf(row.target);
    for (const LocationRow& row : c.locations) {
        referers[row.target] = RefererOf(row.requestedFor);
        EXPECT_EQ(site.Server().TimesRequested(row.target), row.times) << row.target;
    }
    for (const auto& request : site.Server().Requests())
        EXPECT_EQ(request.Header("Referer"), referers[request.target]) << request.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetParallelEnds,
    testing::Values(
        // The retry at a Location goes out while the others are still waiting for theirs.
        ParallelCase{"LocationRetriedWhileOthersRun",
                     4,
                     0,
                     {{"/one", {Slow("one")}, Stored("one")},
                      {"/moved", {Moved("/there")}, Stored("there")},
                      {"/two", {Slow("two")}, Stored("two")}},
                     {{"/there", {Ok("there")}, "/moved"}}},
        ParallelCase{"RelativeLocationAmongFewerPlaces",
                     2,
                     0,
                     {{"/one", {Slow("one")}, Stored("one")},
                      {"/a/moved", {Moved("elsewhere")}, Stored("elsewhere")},
                      {"/two", {Ok("two")}, Stored("two")},
                      {"/three", {Ok("three")}, Stored("three")}},
                     {{"/a/elsewhere", {Ok("elsewhere")}, "/a/moved"}}},
        // One retry at a Location, as for a single request: the second Location is the end.
        ParallelCase{"SecondLocationIsNotFollowed",
                     4,
                     0,
                     {{"/moved", {Moved("/there")}, ReplyError(302, "302 Found")},
                      {"/one", {Slow("one")}, Stored("one")}},
                     {{"/there", {Moved("/further")}, "/moved"},
                      {"/further", {Ok("further")}, "/moved", 0}}},
        // An answer with a Location goes to the Location, not to a retry of the same address.
        ParallelCase{"LocationComesBeforeRetry",
                     4,
                     2,
                     {{"/busy",
                       {[] {
                           Reply reply = Unavailable();
                           reply.headers.emplace_back("Location", "/there");
                           return reply;
                       }()},
                       Stored("there")},
                      {"/one", {Slow("one")}, Stored("one")}},
                     {{"/there", {Ok("there")}, "/busy"}}},
        ParallelCase{"SinkFailureFailsOnlyItsRequest",
                     4,
                     2,
                     {{"/a", {Ok(std::string(200000, 'a'))}, Stored(std::string(200000, 'a'))},
                      {"/full", {Ok(std::string(200000, 'f'))}, SinkError(), 1, true},
                      {"/slow", {Slow("slow")}, Stored("slow")},
                      {"/d", {Ok("d")}, Stored("d")}}},
        ParallelCase{"SinkFailureWithFewerPlaces",
                     2,
                     0,
                     {{"/full", {Ok(std::string(200000, 'f'))}, SinkError(), 1, true},
                      {"/a", {Ok("a")}, Stored("a")},
                      {"/b", {Ok("b")}, Stored("b")},
                      {"/c", {Ok("c")}, Stored("c")}}},
        // The sink holds the answer of the last try only.
        ParallelCase{"UnavailableThenServedAmongOthers",
                     4,
                     1,
                     {{"/one", {Slow("one")}, Stored("one")},
                      {"/flaky", {Unavailable(), Ok("second")}, Stored("second"), 2},
                      {"/two", {Slow("two")}, Stored("two")}}},
        // A request waiting for its retry keeps its place; the others take the second one.
        ParallelCase{"RetryKeepsItsPlace",
                     2,
                     1,
                     {{"/flaky", {Unavailable(), Ok("second")}, Stored("second"), 2},
                      {"/a", {Ok("a")}, Stored("a")},
                      {"/b", {Ok("b")}, Stored("b")},
                      {"/c", {Ok("c")}, Stored("c")}}},
        ParallelCase{"CutShortThenServed",
                     4,
                     1,
                     {{"/cut", {CutShort(), Ok("whole")}, Stored("whole"), 2},
                      {"/one", {Slow("one")}, Stored("one")}}},
        ParallelCase{
            "RetriesSpentNameTheTries",
            4,
            2,
            {{"/down", {Unavailable()}, ReplyError(503, "503 Service Unavailable (попыток: 3)"), 3},
             {"/one", {Ok("one")}, Stored("one")}}},
        ParallelCase{"CutEveryTimeNamesTheTries",
                     4,
                     1,
                     {{"/cut", {CutShort()}, SocketError("(попыток: 2)"), 2},
                      {"/one", {Ok("one")}, Stored("one")}}},
        ParallelCase{"UnavailableWithoutRetries",
                     4,
                     0,
                     {{"/down", {Unavailable()}, ReplyError(503, "503 Service Unavailable")},
                      {"/one", {Ok("one")}, Stored("one")}}},
        ParallelCase{
            "NotFoundIsNotRetried",
            4,
            2,
            {{"/gone", {Reply::Status(404, "Not Found")}, ReplyError(404, "404 Not Found")},
             {"/one", {Ok("one")}, Stored("one")}}}),
    [](const testing::TestParamInfo<ParallelCase>& info) { return std::string(info.param.name); });

// --- A wait before a retry, asked to end -----------------------------------------------------

struct StopWaitCase {
    const char* name;
    /// Another request is still in flight when the wait is asked to end.
    bool otherInFlight;
};

using agtest::PrintTo;

class GetParallelStopWaiting : public testing::TestWithParam<StopWaitCase> {};

TEST_P(GetParallelStopWaiting, EndsTheWaitAtOnceAndTheFailureStands) {
    ScriptedServer site;
    // The server asks for 30 s; the wait is asked to end right after it has begun.
    site.Script("/wait", {Unavailable(30), Ok("too late")});
    site.Script("/fast", {Ok("fast")});
    site.Script("/slow", {Slow("slow", 3s)});
    std::vector<std::string> targets = {"/wait", "/fast"};
    if (GetParam().otherInFlight)
        targets.push_back("/slow");

    HttpClient client;
    // Says no when the 503 has come, so the wait begins, and yes every time after.
    int asked = 0;
    client.SetRetries(3, [&asked] { return asked++ > 0; });
    std::vector<agtest::StringSink> sinks(targets.size());
    std::size_t given = 0;
    std::vector<std::pair<std::string, std::exception_ptr>> reported;
    const auto start = std::chrono::steady_clock::now();
    client.GetParallel(
        4,
        [&]() -> std::optional<HttpClient::ParallelRequest> {
            if (given == targets.size())
                return std::nullopt;
            ++given;
            return HttpClient::ParallelRequest{site.Base() + targets[given - 1], "",
                                               &sinks[given - 1]};
        },
        [&](int index, std::exception_ptr failure) {
            reported.emplace_back(targets[static_cast<std::size_t>(index)], failure);
        });
    const auto took = std::chrono::steady_clock::now() - start;

    ASSERT_EQ(reported.size(), targets.size());
    EXPECT_EQ(site.Server().TimesRequested("/wait"), 1)
        << "the wait ran out and it was tried again";
    std::map<std::string, std::size_t> order;
    for (std::size_t i = 0; i < reported.size(); ++i)
        order[reported[i].first] = i;
    ExpectFailure(reported[order["/wait"]].second, ReplyError(503, "503 Service Unavailable"),
                  "/wait");
    EXPECT_FALSE(reported[order["/fast"]].second);
    if (GetParam().otherInFlight) {
        EXPECT_LT(order["/wait"], order["/slow"]) << "the wait outlasted a request of 3 s";
        EXPECT_FALSE(reported[order["/slow"]].second);
        EXPECT_EQ(sinks[2].text, "slow");
    }
    EXPECT_LT(took, 20s) << "a wait of 30 s was not ended";
}

INSTANTIATE_TEST_SUITE_P(Cases, GetParallelStopWaiting,
                         testing::Values(StopWaitCase{"NothingElseInFlight", false},
                                         StopWaitCase{"AnotherInFlight", true}),
                         [](const testing::TestParamInfo<StopWaitCase>& info) {
                             return std::string(info.param.name);
                         });

// --- An abort with requests in flight ---------------------------------------------------------

/// A private folder for staged photos, removed with everything in it.
class PhotoFolder {
public:
    PhotoFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "agtest-parallel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~PhotoFolder() { std::filesystem::remove_all(path_); }
    PhotoFolder(const PhotoFolder&) = delete;
    PhotoFolder& operator=(const PhotoFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

TEST(GetParallelAbort, EndsEveryRequestReportsOnlyTheFinishedAndLeavesNoPartialFile) {
    ScriptedServer site;
    site.Script("/done", {Ok("done")});
    // Head, then the body a hundred bytes at a time, a second apart: under way for minutes.
    Reply trickle = Reply::Ok(std::string(100000, 't'));
    trickle.trickleEvery = 1s;
    trickle.trickleBytes = 100000;
    trickle.trickleStep = 100;
    site.Script("/trickle", {trickle});
    site.Script("/silent", {Slow("never", 120s)});
    site.Script("/waiting", {Unavailable(30)});
    const std::vector<std::string> targets = {"/done", "/trickle", "/silent", "/waiting"};

    PhotoFolder folder;
    HttpClient client;
    client.SetRetries(2);
    std::vector<std::unique_ptr<ag::StagedFile>> photos;
    std::vector<int> reported;
    // Turns true a few looks after every request has reached the server and the first has
    // been reported: by then the 503 has come and its wait runs.
    int looksAfterward = 0;
    client.SetAbortCheck([&] {
        if (reported.empty() || site.Server().Requests().size() < targets.size())
            return false;
        return ++looksAfterward > 4;
    });
    std::size_t given = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        client.GetParallel(
            4,
            [&]() -> std::optional<HttpClient::ParallelRequest> {
                if (given == targets.size())
                    return std::nullopt;
                const std::string& target = targets[given++];
                photos.push_back(std::make_unique<ag::StagedFile>(folder.File(target.substr(1))));
                return HttpClient::ParallelRequest{site.Base() + target, "", photos.back().get()};
            },
            [&](int index, std::exception_ptr failure) {
                EXPECT_FALSE(failure) << targets[static_cast<std::size_t>(index)];
                photos[static_cast<std::size_t>(index)]->Commit();
                reported.push_back(index);
            }),
        ag::EInterrupted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(reported, std::vector<int>{0}) << "reported done without having finished";
    EXPECT_EQ(site.Server().TimesRequested("/waiting"), 1);

    // The caller drops the staged files of the abandoned requests: none stays behind.
    photos.clear();
    EXPECT_EQ(agtest::EntryNames(folder.Path()), std::vector<std::string>{"done"});
    EXPECT_EQ(agtest::ReadFile(folder.File("done")), "done");

    // The client goes on serving, in parallel and one at a time.
    client.SetAbortCheck({});
    site.Script("/after", {Ok("after")});
    agtest::StringSink after;
    bool afterDone = false;
    bool afterGiven = false;
    client.GetParallel(
        4,
        [&]() -> std::optional<HttpClient::ParallelRequest> {
            if (afterGiven)
                return std::nullopt;
            afterGiven = true;
            return HttpClient::ParallelRequest{site.Base() + "/after", "", &after};
        },
        [&](int, std::exception_ptr failure) { afterDone = !failure; });
    EXPECT_TRUE(afterDone);
    EXPECT_EQ(after.text, "after");
    agtest::StringSink single;
    client.Get(site.Base() + "/done", single);
    EXPECT_EQ(single.text, "done");
}

} // namespace

// HttpClient::GetParallel against a scripted loopback server: a wait before a retry ends when
// asked to; an abort ends every request. How each request of a parallel run ends is in
// tests/transfer/ClientParallelTest.cpp, with the legacy client's ends beside it.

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
using albumgrab::HttpClient;
using Reply = LoopbackServer::Reply;
using namespace std::chrono_literals;

// --- Replies ---------------------------------------------------------------------------------

Reply Slow(std::string body, std::chrono::milliseconds after = 400ms) {
    return agtest::SlowReply(std::move(body), after);
}

using agtest::UnavailableReply;

/// Checks that `failure` is the answer `code` with `message`.
void ExpectReplyError(const std::exception_ptr& failure, int code, const std::string& message) {
    ASSERT_TRUE(failure) << "reported done";
    try {
        std::rethrow_exception(failure);
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.Code(), code);
        EXPECT_EQ(std::string(e.what()), message);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with an unexpected kind of failure: " << e.what();
    }
}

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
    site.Script("/wait", {UnavailableReply(30), Reply::Ok("too late")});
    site.Script("/fast", {Reply::Ok("fast")});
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
    ExpectReplyError(reported[order["/wait"]].second, 503, "503 Service Unavailable");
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
                         agtest::CaseName<GetParallelStopWaiting::ParamType>);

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
    site.Script("/done", {Reply::Ok("done")});
    // Head, then the body a hundred bytes at a time, a second apart: under way for minutes.
    Reply trickle = Reply::Ok(std::string(100000, 't'));
    trickle.trickleEvery = 1s;
    trickle.trickleBytes = 100000;
    trickle.trickleStep = 100;
    site.Script("/trickle", {trickle});
    site.Script("/silent", {Slow("never", 120s)});
    site.Script("/waiting", {UnavailableReply(30)});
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
    site.Script("/after", {Reply::Ok("after")});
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

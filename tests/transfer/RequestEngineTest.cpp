// The request engine with a policy of the test's own: what reaches the sink, and when, as a
// request goes through its tries and hops.

#include "common/transfer/RequestEngine.h"

#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using agtest::ScriptedServer;
using Reply = agtest::LoopbackServer::Reply;
using namespace std::chrono_literals;

/// Requests the address as it stands, refuses an address that begins with "refused", follows
/// the Location of a 3xx answer, and fails a try that got no answer.
class PlainPolicy : public ag::RequestPolicy {
public:
    void Prepare(ag::EasyHandle& easy, ag::HeaderList&, ag::RequestState& request) override {
        if (request.address.starts_with("refused"))
            throw std::runtime_error("refused: " + request.address);
        request.url = request.address;
        curl_easy_setopt(easy.get(), CURLOPT_URL, request.url.c_str());
    }
    bool LeadsOn(const ag::Transfer& transfer, const ag::RequestState&) const override {
        return transfer.Status().code / 100 == 3 && !transfer.Location().empty();
    }
    ag::HopEnd Judge(const ag::Transfer& transfer, const ag::RequestState& request) override {
        if (transfer.Ended() != ag::Transfer::End::Done)
            return ag::HopEnd::Failure(std::make_exception_ptr(std::runtime_error("no answer")));
        char* next = nullptr;
        if (LeadsOn(transfer, request) &&
            curl_easy_getinfo(transfer.Easy().get(), CURLINFO_REDIRECT_URL, &next) == CURLE_OK &&
            next != nullptr)
            return ag::HopEnd::Follow(next);
        return ag::HopEnd::Answer(transfer.Status().code);
    }
};

/// Writes down what it is asked to do: "clear", or the bytes written.
class RecordingSink : public ag::ByteSink {
public:
    void Write(const char* data, std::size_t size) override {
        if (calls.empty() || calls.back() == "clear")
            calls.emplace_back();
        calls.back().append(data, size);
    }
    void Clear() override { calls.emplace_back("clear"); }
    std::vector<std::string> calls;
};

/// 503 that asks for a retry at once.
Reply Unavailable() {
    Reply reply = Reply::Status(503, "Service Unavailable", "busy");
    reply.headers.emplace_back("Retry-After", "0");
    return reply;
}

struct RunCase {
    const char* name;
    /// A target on the server, or an address that the policy refuses.
    std::string address;
    /// The script of each target.
    std::vector<std::pair<std::string, std::vector<Reply>>> scripts;
    int retries;
    std::vector<std::string> sinkCalls;
    int status;          ///< 0 for a failure
    std::string failure; ///< its message
    std::string lastTarget;
    int tries;
    int requests;
};

using agtest::PrintTo;

class RequestEngineRun : public testing::TestWithParam<RunCase> {};

TEST_P(RequestEngineRun, EachTryStartsOnAnEmptiedSink) {
    const RunCase& c = GetParam();
    ScriptedServer site;
    int scripted = 0;
    for (const auto& [target, replies] : c.scripts)
        site.Script(target, replies);
    PlainPolicy policy;
    ag::RequestEngine engine(policy);
    engine.SetRetries(ag::RetryRule(c.retries), {});
    RecordingSink sink;
    const std::string address = c.address.starts_with("/") ? site.Base() + c.address : c.address;

    const ag::RequestEngine::Outcome outcome = engine.Run({address, "", &sink});

    EXPECT_EQ(sink.calls, c.sinkCalls);
    EXPECT_EQ(outcome.status, c.status);
    if (c.failure.empty()) {
        EXPECT_FALSE(outcome.failure);
    } else {
        try {
            ASSERT_TRUE(outcome.failure);
            std::rethrow_exception(outcome.failure);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.failure);
        }
    }
    EXPECT_EQ(outcome.lastAddress,
              c.lastTarget.starts_with("/") ? site.Base() + c.lastTarget : c.lastTarget);
    EXPECT_EQ(outcome.tries, c.tries);
    for (const auto& [target, replies] : c.scripts)
        scripted += site.Server().TimesRequested(target);
    EXPECT_EQ(scripted, c.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestEngineRun,
    testing::Values(
        RunCase{"Answer", "/a", {{"/a", {Reply::Ok("a")}}}, 0, {"clear", "a"}, 200, "", "/a", 1, 1},
        RunCase{"RefusedAddressLeavesTheSinkAlone",
                "refused/a",
                {},
                0,
                {},
                0,
                "refused: refused/a",
                "refused/a",
                0,
                0},
        RunCase{"BodyOfAHopThatLeadsOnIsDropped",
                "/moved",
                {{"/moved", {Reply::Redirect(302, "/a", "moved")}}, {"/a", {Reply::Ok("a")}}},
                0,
                {"clear", "clear", "a"},
                200,
                "",
                "/a",
                1,
                2},
        RunCase{"EveryTryAfterTheEmptying",
                "/busy",
                {{"/busy", {Unavailable(), Unavailable(), Reply::Ok("ok")}}},
                2,
                {"clear", "busy", "clear", "busy", "clear", "ok"},
                200,
                "",
                "/busy",
                3,
                3},
        RunCase{"LastTryStandsPastTheRetries",
                "/busy",
                {{"/busy", {Unavailable()}}},
                1,
                {"clear", "busy", "clear", "busy"},
                503,
                "",
                "/busy",
                2,
                2}),
    agtest::CaseName<RequestEngineRun::ParamType>);

} // namespace

namespace {

/// Writes down what the engine tells: "try <target> <status> <bytes> new|reused|none" and
/// "wait <try>/<tries> <reason>", and counts the bytes.
const char* ConnectionWord(ag::RequestRecord::Connection connection) {
    switch (connection) {
    case ag::RequestRecord::Connection::New:
        return " new";
    case ag::RequestRecord::Connection::Reused:
        return " reused";
    case ag::RequestRecord::Connection::None:
        break;
    }
    return " none";
}

class RecordingObserver : public ag::RequestObserver {
public:
    explicit RecordingObserver(std::string base) : base_(std::move(base)) {}
    void BytesReceived(std::size_t bytes) override { this->bytes += bytes; }
    void TryEnded(const ag::RequestRecord& r) override {
        told.push_back("try " + r.method + " " + r.address.substr(base_.size()) + " " +
                       std::to_string(r.status) + " " + r.reason + " " + std::to_string(r.bytes) +
                       ConnectionWord(r.connection));
    }
    void RetryWaiting(const ag::RetryWait& w) override {
        told.push_back("wait " + std::to_string(w.tryNumber) + "/" + std::to_string(w.tries) + " " +
                       w.reason);
    }
    std::vector<std::string> told;
    std::size_t bytes = 0;

private:
    std::string base_;
};

// Every hop and every try is told as it ends, its body bytes counted (those of a hop that leads
// on too), and the wait before a retry between the tries; the connection is opened once and
// kept.
TEST(RequestEngineObserver, HearsEveryTryEveryWaitAndEveryByte) {
    ScriptedServer site;
    site.Script("/moved", {Reply::Redirect(302, "/a", "moved")});
    site.Script("/a", {Unavailable(), Reply::Ok("a")});
    PlainPolicy policy;
    ag::RequestEngine engine(policy);
    engine.SetRetries(ag::RetryRule(1), {});
    RecordingObserver observer(site.Base());
    engine.SetObserver(&observer);
    RecordingSink sink;

    const ag::RequestEngine::Outcome outcome = engine.Run({site.Base() + "/moved", "", &sink});

    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(observer.told,
              (std::vector<std::string>{"try GET /moved 302 302 Found 5 new",
                                        "try GET /a 503 503 Service Unavailable 4 reused",
                                        "wait 2/2 503 Service Unavailable",
                                        "try GET /a 200 200 OK 1 reused"}));
    EXPECT_EQ(observer.bytes, 10u);
}

// A try that got no answer says how it reached the server all the same: over the kept
// connection (which then drops halfway), over one of its own (which then stalls), or not at all
// (refused).
TEST(RequestEngineObserver, TellsTheConnectionOfEveryTryAlsoWithoutAnAnswer) {
    ScriptedServer site;
    site.Script("/a", {Reply::Ok("a")});
    Reply dropped = Reply::Ok("0123456789");
    dropped.dropAfter = 4;
    site.Script("/dropped", {dropped});
    Reply stalled = Reply::Ok("late");
    stalled.headStall = 1s;
    site.Script("/stalled", {stalled});
    PlainPolicy policy;
    ag::RequestEngine engine(policy);
    engine.SetTimeLimits({5s, 200ms, ag::LowSpeedRule::kWindow});
    RecordingObserver observer(site.Base());
    engine.SetObserver(&observer);
    RecordingSink sink;
    const std::string refused = "http://127.0.0.1:" + std::to_string(agtest::ClosedPort());

    for (const std::string target : {"/a", "/dropped", "/stalled"})
        engine.Run({site.Base() + target, "", &sink});
    RecordingObserver refusedObserver(refused);
    engine.SetObserver(&refusedObserver);
    EXPECT_NE(engine.Run({refused + "/b", "", &sink}).failure, nullptr);

    EXPECT_EQ(observer.told, (std::vector<std::string>{"try GET /a 200 200 OK 1 new",
                                                       "try GET /dropped 0  4 reused",
                                                       "try GET /stalled 0  0 new"}));
    EXPECT_EQ(refusedObserver.told, std::vector<std::string>{"try GET /b 0  0 none"});
}

} // namespace

namespace {

/// A caller whose next request depends on an earlier one's answer gives none for now; the run
/// goes on, asks again once that request has ended, and returns only when nothing is left.
TEST(RequestEngineParallel, NextThatGivesNoneForNowIsAskedAgainOnceARequestEnds) {
    ScriptedServer site;
    site.Script("/first", {Reply::Ok("first")});
    site.Script("/second", {Reply::Ok("second")});
    PlainPolicy policy;
    ag::RequestEngine engine(policy);
    RecordingSink first, second;
    std::vector<std::string> events;
    bool firstGiven = false, firstEnded = false, secondGiven = false;

    engine.RunParallel(
        4,
        [&]() -> std::optional<ag::RequestEngine::Request> {
            if (!std::exchange(firstGiven, true))
                return ag::RequestEngine::Request{site.Base() + "/first", "", &first};
            if (firstEnded && !std::exchange(secondGiven, true))
                return ag::RequestEngine::Request{site.Base() + "/second", "", &second};
            return std::nullopt;
        },
        [&](int index, ag::RequestEngine::Outcome outcome) {
            events.push_back(std::to_string(index) + " " + std::to_string(outcome.status));
            firstEnded = true;
        });

    EXPECT_EQ(events, (std::vector<std::string>{"0 200", "1 200"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"clear", "second"}));
    EXPECT_EQ(site.Server().TimesRequested("/second"), 1);
}

} // namespace

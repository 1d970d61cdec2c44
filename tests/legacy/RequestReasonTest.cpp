// Why a request of the legacy component got no usable answer, in Russian, for the line of a
// photo: the reason of each failure, and the refusal that a listing asks for without any
// request.

#include "albumgrab-legacy/Http10Client.h"
#include "common/core/JobTexts.h"
#include "tests/support/CaseName.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using Reply = agtest::LoopbackServer::Reply;
using namespace std::chrono_literals;

struct ReasonCase {
    const char* name;
    /// "{base}" stands for the server's address, "{closed}" for a port nothing listens on.
    std::string address;
    std::string reason;
    /// The address is refused before any request, so a listing names it too.
    bool refused;
};

using agtest::PrintTo;

class RequestReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(RequestReason, IsRussianAndARefusalIsKnownWithoutARequest) {
    const ReasonCase& c = GetParam();
    agtest::LoopbackServer server;
    Reply dropped = Reply::Ok(std::string(10000, 'p'));
    dropped.dropAfter = 100;
    server.Add("/dropped", dropped);
    Reply stalled = Reply::Ok("late");
    stalled.headStall = 3s;
    server.Add("/stalled", stalled);
    server.Add("/loop", Reply::Redirect(302, "/loop"));
    std::string address = c.address;
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{base}", server.Base()},
          std::pair<std::string, std::string>{"{closed}", std::to_string(agtest::ClosedPort())}})
        if (const auto at = address.find(name); at != std::string::npos)
            address.replace(at, name.size(), value);

    legacy::Http10Client http;
    http.SetTimeLimits(5s, 300ms);
    EXPECT_EQ(http.Refusal(address), c.refused ? c.reason : "");
    agtest::StringSink sink;
    try {
        http.Get(address, sink);
        FAIL() << "no failure for " << address;
    } catch (const legacy::EHttpRequestError& e) {
        EXPECT_EQ(e.Reason(), c.reason) << e.what();
    }
    if (c.refused) {
        EXPECT_TRUE(server.Targets().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Legacy, RequestReason,
    ::testing::Values(
        ReasonCase{"EmptyAddress", "", ag::texts::kEmptyAddress, true},
        ReasonCase{"Https", "https://127.0.0.1/a", ag::texts::kHttpsUnsupported, true},
        ReasonCase{"OtherScheme", "ftp://127.0.0.1/a", ag::texts::ProtocolUnsupported("ftp"), true},
        ReasonCase{"NoHost", "http:///a", ag::texts::kNoHostInAddress, true},
        ReasonCase{"PathWithoutAHostBefore", "/photos/1.jpg", ag::texts::kNoHostInAddress, true},
        ReasonCase{"BlankInTheHost", "http://127.0.0.1 x/a", ag::texts::kAddressUnusable, true},
        ReasonCase{"ConnectionRefused", "http://127.0.0.1:{closed}/a", ag::texts::kCannotConnect,
                   false},
        ReasonCase{"DroppedMidBody", "{base}/dropped", ag::texts::kConnectionDropped, false},
        ReasonCase{"Silent", "{base}/stalled", ag::texts::NoDataWithin(300), false},
        ReasonCase{"RedirectLoop", "{base}/loop", ag::texts::TooManyRedirects(10), false}),
    agtest::CaseName<RequestReason::ParamType>);

} // namespace

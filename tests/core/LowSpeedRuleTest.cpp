/*
 * Plays scripted transfers against ag::LowSpeedRule and asks at chosen moments whether the rule is
 * broken. A script is a list of steps made by the small builder functions; the test body walks it
 * and turns each step into one call on the rule. The times are computed rather than waited for, so
 * a case that spans 20 seconds needs no sleep.
 */
#include "common/core/LowSpeedRule.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = ag::LowSpeedRule::Clock;

/// One step of a transfer's life, `at` milliseconds after the test's time zero.
struct Step {
    enum class Kind { Start, Move, Pause, Expect };
    Kind kind;
    int at;
    /// Bytes for Move, milliseconds for Pause, 1 (broken) or 0 for Expect.
    long long amount = 0;
};

Step Start(int at) {
    return {Step::Kind::Start, at};
}
Step Move(int at, long long bytes) {
    return {Step::Kind::Move, at, bytes};
}
Step Pause(int at, long long ms) {
    return {Step::Kind::Pause, at, ms};
}
// Broken and Holds make the same kind of step and differ only in the amount, which the test reads
// as the expected answer.
Step Broken(int at) {
    return {Step::Kind::Expect, at, 1};
}
Step Holds(int at) {
    return {Step::Kind::Expect, at, 0};
}

/// `bytes` bytes every `every` ms, from `from` up to (not including) `to`.
std::vector<Step> Trickle(int from, int to, int every, long long bytes) {
    std::vector<Step> steps;
    // The end is left out: from 0 to 3000 every 200 ms gives 15 moves, the last at 2800. The
    // interval must be above zero, or the loop would not end.
    for (int at = from; at < to; at += every)
        steps.push_back(Move(at, bytes));
    return steps;
}

struct RuleCase {
    const char* name;
    std::vector<Step> steps;
};

using agtest::PrintTo;

// Puts the parts one after another as given; nothing sorts the steps by time.
std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class LowSpeedRuleTest : public ::testing::TestWithParam<RuleCase> {};

// A window of 1 s and 1 KiB, the steps in time order.
TEST_P(LowSpeedRuleTest, BreaksOnlyWhenAWholeWindowMovedLessThanTheMinimum) {
    ag::LowSpeedRule rule(1000ms, 1024);
    // Read once, so that all steps of a case are measured from the same moment.
    const Clock::time_point zero = Clock::now();
    for (const Step& step : GetParam().steps) {
        const Clock::time_point now = zero + std::chrono::milliseconds(step.at);
        switch (step.kind) {
        case Step::Kind::Start:
            rule.Start(now);
            break;
        case Step::Kind::Move:
            rule.Moved(static_cast<std::uint64_t>(step.amount), now);
            break;
        case Step::Kind::Pause:
            rule.Pause(std::chrono::milliseconds(step.amount));
            break;
        case Step::Kind::Expect:
            // A case can hold several expectations on this one line, so the message tells which
            // moment failed.
            EXPECT_EQ(rule.Broken(now), step.amount == 1) << "at " << step.at << " ms";
            break;
        }
    }
}

// A window ends early once 1024 bytes have moved, and the next begins at that move: 1023 bytes at
// 0 and one more at 999 put the next deadline at 1999. The surplus is dropped: after 5000 bytes at
// 100, the 1000 at 600 fall short and the rule breaks at 1100. A pause of 5000 ms moves the
// deadline from 1000 to 6000.
INSTANTIATE_TEST_SUITE_P(
    Cases, LowSpeedRuleTest,
    ::testing::Values(
        RuleCase{"SilenceBreaksItAfterTheWindow", {Start(0), Holds(999), Broken(1000)}},
        RuleCase{"NeverBrokenBeforeStart", {Holds(0), Holds(5000), Move(6000, 1), Holds(9000)}},
        RuleCase{"AByteEvery200MsBreaksIt",
                 Join({{Start(0)}, Trickle(0, 3000, 200, 1), {Holds(999), Broken(1000)}})},
        RuleCase{"AShortfallOfOneByteBreaksIt",
                 {Start(0), Move(0, 1000), Move(900, 23), Broken(1000)}},
        RuleCase{"TheMinimumBeginsANewWindow",
                 {Start(0), Move(900, 1024), Holds(1000), Holds(1899), Broken(1900)}},
        RuleCase{"BytesBeyondTheMinimumDoNotCarryOver",
                 {Start(0), Move(100, 5000), Move(600, 1000), Holds(1099), Broken(1100)}},
        RuleCase{"AnEarlyShortfallCaughtUpLateStillHolds",
                 {Start(0), Move(0, 1023), Move(999, 1), Holds(1500), Holds(1998), Broken(1999)}},
        RuleCase{"ASteadyPaceNeverBreaksIt",
                 Join({{Start(0)}, Trickle(0, 20000, 500, 600), {Holds(19999)}})},
        RuleCase{"APauseIsLeftOut", {Start(0), Pause(500, 5000), Holds(5999), Broken(6000)}},
        RuleCase{"AStartForgetsTheTransferBefore",
                 {Start(0), Move(0, 1000), Broken(1000), Start(1500), Move(1600, 100), Holds(2499),
                  Broken(2500)}}),
    agtest::CaseName<LowSpeedRuleTest::ParamType>);

} // namespace

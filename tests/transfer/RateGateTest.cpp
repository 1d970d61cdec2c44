// The rate gate on a clock of the test's own: which pieces go through when, and when the
// pieces held back may go.

#include "common/transfer/RateGate.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = ag::RateGate::Clock;

struct Piece {
    std::chrono::milliseconds at; ///< after the gate was made
    std::size_t bytes;
    bool taken;
};

struct GateCase {
    const char* name;
    std::int64_t rate;
    std::vector<Piece> pieces;
    /// After the last piece: how long after the start the gate is ready again.
    std::chrono::milliseconds readyAt;
};

using agtest::PrintTo;

class RateGateTest : public testing::TestWithParam<GateCase> {};

TEST_P(RateGateTest, LetsPiecesThroughAtTheRate) {
    const GateCase& c = GetParam();
    const Clock::time_point start{};
    ag::RateGate gate(c.rate, start);
    for (const Piece& piece : c.pieces)
        EXPECT_EQ(gate.Take(piece.bytes, start + piece.at), piece.taken)
            << piece.bytes << " bytes at " << piece.at.count() << " ms";
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(gate.ReadyAt() - start), c.readyAt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RateGateTest,
    testing::Values(
        // The first piece goes at once and puts the gate a second in debt.
        GateCase{"FirstPieceAtOnce", 1000, {{0ms, 1000, true}}, 1000ms},
        GateCase{"HeldUntilTheDebtIsPaid",
                 1000,
                 {{0ms, 1000, true}, {500ms, 10, false}, {999ms, 10, false}, {1000ms, 10, true}},
                 1010ms},
        // Two transfers draw on one budget: each piece waits for the other's.
        GateCase{"SharedByPieces",
                 2000,
                 {{0ms, 1000, true}, {0ms, 1000, false}, {500ms, 1000, true}, {600ms, 500, false}},
                 1000ms},
        // An idle spell fills the budget up to one read (a quarter of a second's worth) only:
        // ten seconds of it let two reads through, not forty.
        GateCase{
            "IdleBuysNoBurst",
            4096,
            {{0ms, 10, true}, {10000ms, 1024, true}, {10000ms, 1024, true}, {10000ms, 1, false}},
            10250ms},
        GateCase{"NotInDebtIsReadyNow", 1000, {{0ms, 0, true}, {2000ms, 100, true}}, 2000ms}),
    agtest::CaseName<GateCase>);

TEST(RateGate, ReadsAboutAQuarterOfASecond) {
    EXPECT_EQ(ag::RateGate(204800).ReadSize(), 51200u);
    EXPECT_EQ(ag::RateGate(100).ReadSize(), 1024u);
    EXPECT_EQ(ag::RateGate(100LL * 1024 * 1024).ReadSize(), 256u * 1024);
}

} // namespace

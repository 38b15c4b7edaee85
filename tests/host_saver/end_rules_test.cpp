// What ends a run: the pointer's moves that end a full-screen saver, and the
// moment the end watch must end the process because the frame thread is
// inside one long piece of work.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "host/end_deadline.h"
#include "host/pointer_moves.h"

namespace tl {
namespace {

using namespace std::chrono_literals;
using Clock = EndDeadline::Clock;

TEST(PointerMoves, TheSixthMoveAndEveryLaterOneEndTheSaverARepeatedPlaceIsNoMove) {
  PointerMoves moves;
  const std::pair<int, int> places[] = {{10, 10}, {11, 10}, {11, 10}, {11, 12}, {0, 0}, {-1, -1}, {-1, -1}};
  for (const auto& [x, y] : places) EXPECT_FALSE(moves.Report(x, y)) << x << ", " << y;
  EXPECT_EQ(moves.Count(), 5u);
  EXPECT_TRUE(moves.Report(5, 5));
  EXPECT_TRUE(moves.Report(6, 5));
  EXPECT_FALSE(moves.Report(6, 5)) << "not a move, even after the end";
  EXPECT_EQ(moves.Count(), 7u);
}

TEST(PointerMoves, ForgettingCountsFromZeroAndKeepsThePlace) {
  PointerMoves moves;
  for (int x = 1; x <= 5; ++x) moves.Report(x, 0);
  moves.Forget();
  EXPECT_EQ(moves.Count(), 0u);
  EXPECT_FALSE(moves.Report(5, 0)) << "where the pointer last was is still no move";
  for (int x = 6; x <= 10; ++x) EXPECT_FALSE(moves.Report(x, 0));
  EXPECT_TRUE(moves.Report(11, 0));
}

struct DeadlineCase {
  const char* what;
  std::vector<Clock::duration> asks;    // after the start
  std::optional<Clock::duration> work;  // when the current work began, after the start
  Clock::duration now;                  // after the start
  bool expired;
};

TEST(EndDeadline, ExpiresOnlyWhenTheEndAndTheWorkHaveBothWaitedThePatience) {
  const Clock::time_point start{};
  const DeadlineCase cases[] = {
      {"nothing asked for", {}, 0s, 60s, false},
      {"between pieces of work the frame thread ends the run", {1s}, std::nullopt, 60s, false},
      {"a minute-long frame, asked for just now", {59500ms}, 0s, 60s, false},
      {"a minute-long frame, asked for the patience ago", {59250ms}, 0s, 60s, true},
      {"a frame that began after the ask", {0s}, 100ms, 800ms, false},
      {"that frame, once it has run for the patience", {0s}, 100ms, 850ms, true},
      {"ordinary slow frames of half a second", {0s}, 9500ms, 10s, false},
      {"a later ask does not move the deadline", {0s, 700ms}, 0s, 750ms, true},
  };
  for (const DeadlineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EndDeadline deadline(750ms);
    for (const Clock::duration ask : c.asks) deadline.Ask(start + ask);
    EXPECT_EQ(deadline.Asked(), !c.asks.empty());
    const std::optional<Clock::time_point> work =
        c.work ? std::optional<Clock::time_point>(start + *c.work) : std::nullopt;
    EXPECT_EQ(deadline.Expired(start + c.now, work), c.expired);
  }
}

}  // namespace
}  // namespace tl

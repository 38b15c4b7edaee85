#pragma once
// The host's clock: seconds since the saver loop started, on the monotonic
// clock, so changes of the wall clock never move the animation.

#include <chrono>

namespace tl {

class HostClock {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts (or restarts) the clock at `now`.
  void Start(Clock::time_point now = Clock::now()) {
    base_ = now;
    lastQuery_ = now;
    started_ = true;
  }
  bool Started() const { return started_; }
  // Seconds since Start.
  double Time(Clock::time_point now = Clock::now()) const { return std::chrono::duration<double>(now - base_).count(); }
  // Seconds since the previous call (or since Start).
  double Elapsed(Clock::time_point now = Clock::now()) {
    const double seconds = std::chrono::duration<double>(now - lastQuery_).count();
    lastQuery_ = now;
    return seconds;
  }

 private:
  Clock::time_point base_{};
  Clock::time_point lastQuery_{};
  bool started_ = false;
};

}  // namespace tl

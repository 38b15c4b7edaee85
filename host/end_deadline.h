#pragma once
// EndDeadline: when the saver must be ended from outside its frame thread.
// The frame thread ends a run between frames; inside one piece of work (a
// frame, the project's load, the devices coming up) it reads neither input
// nor signals, and a hostile project can make one frame last minutes. An end
// that was asked for (input that ends the run, a termination signal, the
// preview's parent gone) is left to the frame thread while it is between
// pieces of work or has not been in the current one for `patience`: ordinary
// slow frames still end the ordinary way. Once the end and the work have
// both waited `patience`, only ending the process at once gives the desktop
// back soon.

#include <chrono>
#include <optional>

namespace tl {

class EndDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Long enough for the slowest ordinary frame in software, short enough that
  // the desktop is back within a second.
  static constexpr Clock::duration kPatience = std::chrono::milliseconds(750);

  explicit EndDeadline(Clock::duration patience = kPatience) : patience_(patience) {}

  // An end is asked for at `now`; the first ask counts.
  void Ask(Clock::time_point now) {
    if (!askedAt_) askedAt_ = now;
  }
  bool Asked() const { return askedAt_.has_value(); }
  // Whether the process must end now. `workSince`: when the frame thread's
  // current piece of work began; nullopt between pieces of work.
  bool Expired(Clock::time_point now, std::optional<Clock::time_point> workSince) const {
    return askedAt_ && workSince && now - *askedAt_ >= patience_ && now - *workSince >= patience_;
  }

 private:
  Clock::duration patience_;
  std::optional<Clock::time_point> askedAt_;
};

}  // namespace tl

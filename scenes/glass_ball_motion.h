#pragma once
// How the scene inside the glass ball moves: still, scrolling sideways
// without end (as if the ball turned) or bobbing up and down, all driven by
// one spin clock.
//
//   SpinClock spin;                       // one per glass-ball scene
//   spin.Advance(t, 1 + 0.02 * speed);   // every frame but in motion mode 0
//   ScrollFraction(spin.Accumulator(), mode); BobValue(spin.Accumulator());

#include <cstdint>

namespace tl {

inline constexpr std::int32_t kBallStill = 0;
inline constexpr std::int32_t kBallScrollLeft = 1;
inline constexpr std::int32_t kBallScrollRight = 2;
inline constexpr std::int32_t kBallBob = 3;

// Spin phase: grows by 0.0625 a second at speed factor 1, with no limit on
// the step (a long pause shows as a jump, as a turning ball would have turned
// on meanwhile). The first Advance only starts the clock.
class SpinClock {
 public:
  void Advance(float time, float speedFactor);
  float Accumulator() const { return accumulator_; }

 private:
  bool started_ = false;
  float lastTime_ = 0;
  float accumulator_ = 0;
};

// Where the scrolled scene's first copy starts, as a fraction of the output
// width in [0, 1): mode 1 moves left, mode 2 right, one width in 32 units.
float ScrollFraction(float accumulator, std::int32_t motionMode);

// A triangle wave from 1 down to −1 and back, one period per 2 accumulator units.
float BobValue(float accumulator);

}  // namespace tl

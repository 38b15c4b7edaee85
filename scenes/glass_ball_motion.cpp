/*
 * Turns elapsed time into a spin phase and maps that phase to a scroll fraction in [0, 1) or to a
 * bob triangle wave.
 */
#include "scenes/glass_ball_motion.h"

#include <cmath>

namespace tl {

namespace {

constexpr float kSpinPerSecond = 0.0625f;

}  // namespace

void SpinClock::Advance(float time, float speedFactor) {
  if (!started_) {
    started_ = true;
    lastTime_ = time;
  }
  accumulator_ += (time - lastTime_) * speedFactor * kSpinPerSecond;
  lastTime_ = time;
}

float ScrollFraction(float accumulator, std::int32_t motionMode) {
  const float a = accumulator * (motionMode == kBallScrollLeft ? -0.5f : 0.5f);
  return a - std::floor(a);
}

float BobValue(float accumulator) {
  const float b = accumulator * 0.5f;
  // At accumulator 0, b = 0 gives 2·|−1| − 1 = 1; at accumulator 1, b = 0.5 gives 2·0 − 1 = −1.
  return 2 * std::fabs(2 * (b - std::floor(b)) - 1) - 1;
}

}  // namespace tl

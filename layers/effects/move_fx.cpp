/*
 * Makes the move layer. AdvanceEffect turns the clock into a shift along the direction, and
 * RenderEffect passes that shift to the effect. AdvanceEffect must run first in each frame, or the
 * effect gets the previous frame's shift.
 */
#include "layers/effects/move_fx.h"

#include <cmath>

#include "archive/item.h"
#include "layers/effects/value_noise.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultDistance = 50;  // 0.01 texture units
// The default distance is 50 × 0.0002 = 0.01.
constexpr float kDistanceScale = 0.0002f;
// The jitter: the noise at 50 × phase with a period of 75, one term.
constexpr float kJitterRate = 50.0f;
constexpr float kJitterPeriod = 75.0f;

}  // namespace

DS_MoveFX::DS_MoveFX() : DS_DirectionBased(kEffectId) {
  distance.SetScaleAndOffset(kDistanceScale, 0.0f);
  distance.SetValue(kDefaultDistance);
}

// The version is ignored. Only moveMode comes before the DS_DirectionBased section.
void DS_MoveFX::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  moveMode.ReadRaw(stream);
  DS_DirectionBased::ReadLevel(stream);
}

void DS_MoveFX::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  moveMode.Write(stream);
  DS_DirectionBased::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_MoveFX::Clone() const { return std::make_unique<DS_MoveFX>(*this); }

void DS_MoveFX::AdvanceEffect(float time) {
  DS_FX_Constructor::AdvanceEffect(time);
  const float p = Phase();
  // The sine repeats every 2π phase units, so the shift swings between −distance and +distance.
  const float a = moveMode.Value() == kJittering ? NoiseSum(p * kJitterRate, kJitterPeriod, 0.5f, 1) : std::sin(p);
  const float b = a * distance.Derived();
  // Example: direction (1, 0), distance 0.01 and a sine of 0.5 give a shift of {0.005, 0}.
  shift = {direction.x * b, direction.y * b};
}

// A negative distance moves the area just as far, so its size is taken.
float DS_MoveFX::MaskReach() const { return std::fabs(distance.Derived()); }

void DS_MoveFX::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  if (!effect) return;
  effect->SetFloatArray("Direction", shift);
  DrawEffectQuad(screen, scene);
}

}  // namespace tl

/*
 * Makes the light layer. It stores intensity and mode, and on each render it turns the effect
 * clock into a brightness multiplier for the effect before the common quad draw.
 */
#include "layers/effects/light_fx.h"

#include <cmath>

#include "archive/item.h"
#include "layers/effects/value_noise.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultSpeed = 40;  // speed 0.8
constexpr std::uint32_t kDefaultIntensity = 40;
// The default intensity is 40 × 0.01 = 0.4.
constexpr float kIntensityScale = 0.01f;
constexpr float kSwingRate = 0.2f;  // radians of the sine per unit of phase
// The flicker: the noise at 10 × phase with a period of 75, two terms.
constexpr float kFlickerRate = 10.0f;
constexpr float kFlickerPeriod = 75.0f;

}  // namespace

DS_LightFX::DS_LightFX() : DS_FX_Constructor(kEffectId) {
  speed.SetValue(kDefaultSpeed);
  intensity.SetScaleAndOffset(kIntensityScale, 0.0f);
  intensity.SetValue(kDefaultIntensity);
}

// The version is ignored. Intensity and lightMode come before the base section, in the same order
// as Write.
void DS_LightFX::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  intensity.ReadAndSet(stream);
  lightMode.ReadRaw(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_LightFX::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  intensity.Write(stream);
  lightMode.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_LightFX::Clone() const { return std::make_unique<DS_LightFX>(*this); }

float DS_LightFX::Multiplier() const {
  const float p = Phase();
  float a = 0.0f;
  // Any mode not above 1, negatives included, uses the sine branch.
  if (lightMode.Value() > kBlinking) {
    a = (NoiseSum(p * kFlickerRate, kFlickerPeriod, 0.5f, 2) + 1.0f) * 0.5f;
  } else {
    // At phase 0, a is 0.5. One full swing takes 2π ÷ 0.2 ≈ 31.4 units of phase.
    a = (std::sin(p * kSwingRate) + 1.0f) * 0.5f;
    // The light is on while the sine is positive: about 15.7 phase units on, then 15.7 off.
    if (lightMode.Value() == kBlinking) a = a > 0.5f ? 1.0f : 0.0f;
  }
  // Example: intensity 40 (0.4) with a at 0.5 gives a multiplier of 0.2.
  return intensity.Derived() * a;
}

void DS_LightFX::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  if (!effect) return;
  effect->SetFloat("multiplier", Multiplier());
  DrawEffectQuad(screen, scene);
}

}  // namespace tl

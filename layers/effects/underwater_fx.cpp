/*
 * Makes the underwater layer. On each render it turns wavelength, amplitude and the effect clock
 * into the effect's frequency, amplitude and time, then draws the common quad.
 */
#include "layers/effects/underwater_fx.h"

#include <array>

#include "archive/item.h"
#include "drawing/ds_abrender.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultSpeed = 25;  // speed 0.5
constexpr std::uint32_t kDefaultAmplitude = 50;
// The default amplitude is 50 × 0.000125 = 0.00625.
constexpr float kAmplitudeScale = 0.000125f;
constexpr std::uint32_t kDefaultWavelength = 50;
constexpr float kWavelengthScale = 0.002f;
// The offset keeps the wavelength above zero. A stored 0 gives 0.001, and the default 50 gives
// 0.101, so the division in RenderEffect never divides by zero.
constexpr float kWavelengthOffset = 0.001f;
constexpr float kTimeScale = 0.08f;  // "time" per unit of phase

}  // namespace

DS_UnderwaterFX::DS_UnderwaterFX() : DS_FX_Constructor(kEffectId) {
  speed.SetValue(kDefaultSpeed);
  amplitude.SetScaleAndOffset(kAmplitudeScale, 0.0f);
  amplitude.SetValue(kDefaultAmplitude);
  wavelength.SetScaleAndOffset(kWavelengthScale, kWavelengthOffset);
  wavelength.SetValue(kDefaultWavelength);
}

void DS_UnderwaterFX::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  amplitude.ReadAndSet(stream);
  wavelength.ReadAndSet(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_UnderwaterFX::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  amplitude.Write(stream);
  wavelength.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_UnderwaterFX::Clone() const { return std::make_unique<DS_UnderwaterFX>(*this); }

void DS_UnderwaterFX::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  // A zero height would divide by zero in the width ratio.
  if (!effect || scene.PictureHeight() == 0) return;
  // 1. The same number of wobbles a picture height across its width.
  const float f = 1.0f / wavelength.Derived();
  const std::array<float, 2> frequency{
      f * static_cast<float>(scene.PictureWidth()) / static_cast<float>(scene.PictureHeight()), f};
  effect->SetFloatArray("frequency", frequency);
  // 2. to 4.
  effect->SetFloat("amplitude", amplitude.Derived());
  // Example: phase 10 gives a time of 0.8.
  effect->SetFloat("time", Phase() * kTimeScale);
  DrawEffectQuad(screen, scene);
}

}  // namespace tl

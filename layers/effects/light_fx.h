#pragma once
// DS_LightFX: makes the masked area brighten and dim: smoothly (a slow sine
// of the effect clock), blinking (the sine's upper half on, lower half off)
// or flickering like a candle (value noise).
//
// Stored form (after its header, version 1): intensity (UInt, applied),
// lightMode (Int), then the DS_FX_Constructor section.

#include <cstdint>
#include <memory>

#include "layers/effects/fx_constructor.h"

namespace tl {

class DS_LightFX final : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_LightFX";
  static constexpr std::int64_t kEffectId = 76;
  static constexpr std::int32_t kSmooth = 0;
  static constexpr std::int32_t kBlinking = 1;  // 2 and above flicker

  DS_LightFX();
  DS_LightFX(const DS_LightFX&) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;

  // The "multiplier" at the current phase: intensity × a, a in [0, 1].
  float Multiplier() const;

  UINTSclaleTo<float> intensity;  // scale 0.01
  MediaParamT<std::int32_t> lightMode;
};

}  // namespace tl

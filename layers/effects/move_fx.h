#pragma once
// DS_MoveFX: shifts the masked area back and forth along a direction,
// smoothly (a sine of the effect clock) or jittering (value noise).
//
// Stored form (after its header, version 1): moveMode (Int), then the
// DS_DirectionBased section.

#include <array>
#include <cstdint>
#include <memory>

#include "layers/effects/direction_based.h"

namespace tl {

class DS_MoveFX final : public DS_DirectionBased {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_MoveFX";
  static constexpr std::int64_t kEffectId = 91;
  static constexpr std::int32_t kJittering = 1;  // any other mode moves smoothly

  DS_MoveFX();
  DS_MoveFX(const DS_MoveFX&) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  // The clock, then the shift for the new phase.
  void AdvanceEffect(float time) override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;
  // The area moves as far as the distance, either way.
  float MaskReach() const override;

  MediaParamT<std::int32_t> moveMode;
  std::array<float, 2> shift{};  // run-time: texture units
};

}  // namespace tl

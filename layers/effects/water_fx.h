#pragma once
// DS_WaterFX: a water surface over the masked area: a bump map, turned a
// little back and forth and carried along a flow direction, ripples the
// picture below, with a highlight and a tint.
//
// angle is read without notification; a Clone works out the direction from
// the stored value.
//
// Stored form (after its header, version 1): surface, rippleSize, flowFar,
// flowNear (UInt each, applied), angle (UInt), shadows, highlight (UInt
// each, applied), tint (ULong), bumpMap (path, stamp), then the
// DS_FX_Constructor section.

#include <array>
#include <cstdint>
#include <memory>

#include "layers/effects/fx_constructor.h"
#include "params/control_holder.h"
#include "params/media_color.h"
#include "platform/math/types.h"

namespace tl {

class DS_WaterFX final : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_WaterFX";
  static constexpr std::int64_t kEffectId = 90;
  static constexpr std::int64_t kBumpMapId = 89;

  DS_WaterFX();
  DS_WaterFX(const DS_WaterFX& other);
  ~DS_WaterFX() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  // The bump map's first frame, then the effect and mask.
  void LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) override;
  // The clock, then the bump map's turn for the new phase.
  void AdvanceEffect(float time) override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;

  // direction = (1, 0, 0) turned by angle° (counter-clockwise in the
  // rotation's terms, unlike the waves).
  void UpdateDirections();

  // "P1" and "P2" from surface s: with k = 2 ÷ s − 1 and r = (k + √k) ÷ (k − 1),
  // P1 = (s − 1, −1, s − 1), P2 = (1, r, 1). s is kept where k is defined
  // (0 < s ≤ 2) and k − 1 away from 0, so every value is finite.
  static std::array<float, 6> SurfaceValues(float s);

  UINTSclaleTo<float> surface;     // scale 0.0001
  UINTSclaleTo<float> rippleSize;  // scale 0.001
  UINTSclaleTo<float> flowFar;     // scale 0.00025
  UINTSclaleTo<float> flowNear;    // scale 0.0005, offset 0.001
  MediaParamT<std::uint32_t> angle;
  UINTSclaleTo<float> shadows;    // scale 0.01
  UINTSclaleTo<float> highlight;  // scale 0.1
  MediaColor tint;                // 0x00BBGGRR
  DS_ImageFileLink bumpMap;
  std::shared_ptr<gpu::Texture> bumpTexture;  // run-time
  std::array<float, 4> bumpTransform{};       // run-time: a turning 2 × 2, by rows
  Vector3 direction{};                        // run-time

 private:
  void SetUp();
  ControlHolder<DS_WaterFX> controls_;  // last: its binding goes before the parameters
};

}  // namespace tl

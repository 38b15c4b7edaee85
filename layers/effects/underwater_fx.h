#pragma once
// DS_UnderwaterFX: a wobble of the whole picture in both directions, as if
// seen under water. It is not a layer a slide lists: the underwater scene
// makes one and draws its finished frame through it, with no mask.
//
// Stored form (after its own item header, version 1): amplitude, wavelength
// (UInt each, applied), then the DS_FX_Constructor section.

#include <cstdint>
#include <memory>

#include "layers/effects/fx_constructor.h"

namespace tl {

class DS_UnderwaterFX final : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_UnderwaterFX";
  static constexpr std::int64_t kEffectId = 88;

  DS_UnderwaterFX();
  DS_UnderwaterFX(const DS_UnderwaterFX&) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;

  UINTSclaleTo<float> amplitude;   // scale 0.000125: texture units
  UINTSclaleTo<float> wavelength;  // scale 0.002, offset 0.001: texture units
};

}  // namespace tl

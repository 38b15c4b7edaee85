#pragma once
// DS_BackgroundCopy: draws the picture below it again inside the masked
// area, shifted by an offset in picture pixels (copyRect's two further
// values); each wrap flag adds a whole picture to its axis's offset.
//
// Stored form (after its header, version 1): copyRect (six Int), wrapY (Int),
// wrapX (Int), then the DS_FX_Constructor section.

#include <cstdint>
#include <memory>

#include "layers/effects/fx_constructor.h"
#include "params/media_rectangle.h"

namespace tl {

class DS_BackgroundCopy final : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_BackgroundCopy";
  static constexpr std::int64_t kEffectId = 75;

  DS_BackgroundCopy() : DS_FX_Constructor(kEffectId) {}
  DS_BackgroundCopy(const DS_BackgroundCopy&) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;

  MediaRectangle copyRect;  // extraX, extraY: the offset in picture pixels
  MediaParamT<std::int32_t> wrapY;
  MediaParamT<std::int32_t> wrapX;
};

}  // namespace tl

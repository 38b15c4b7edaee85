#pragma once
// DS_PatternBrush: tiles a picture (still or animated) over the masked area,
// scaled, rotated, mirrored and shifted. DS_PatternBrushC is the same brush
// stored inside one more section.
//
// The pattern's frames advance on the effect clock by their durations, at
// most one frame per drawn frame.
//
// Stored form (after its header, version 1): pattern (path, stamp), flipY
// (Int), flipX (Int), angle (UInt), tileSize, offsetX, offsetY (UInt each,
// applied), then the DS_FX_Constructor section. DS_PatternBrushC: after its
// header, an item header "DS_PatternBrush" (version not used), then the same.

#include <cstdint>
#include <memory>
#include <vector>

#include "layers/effects/fx_constructor.h"

namespace tl {

class DS_PatternBrush : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_PatternBrush";
  static constexpr std::int64_t kEffectId = 78;

  DS_PatternBrush();
  DS_PatternBrush(const DS_PatternBrush&) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;

  // The effect and mask, then the pattern's frames: a ".dll" pattern link is
  // a frame container of a module, any other a picture of the store.
  void LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) override;
  void AdvanceEffect(float time) override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;

  DS_ImageFileLink pattern;
  MediaParamT<std::int32_t> flipY;
  MediaParamT<std::int32_t> flipX;
  MediaParamT<std::uint32_t> angle;  // degrees
  UINTSclaleTo<float> tileSize;      // scale 0.01: 100 is one pattern pixel a picture pixel
  UINTSclaleTo<float> offsetX;       // scale -0.01
  UINTSclaleTo<float> offsetY;       // scale 0.01

  // Run-time: the pattern as loaded.
  std::vector<std::shared_ptr<gpu::Texture>> frames;
  std::vector<float> durations;  // seconds of effect clock per frame
  std::uint32_t patternWidth = 0;
  std::uint32_t patternHeight = 0;
  float patternAspect = 1.0f;  // height ÷ width
  float repeatX = 1.0f;
  float repeatY = 1.0f;
  std::uint32_t frameIndex = 0;
  float frameStart = 0.0f;  // phase at which the current frame began

 protected:
  // The brush's fields (the section after its header).
  void ReadBrushFields(DS_IOF_Virtual& stream);
  void WriteBrushFields(DS_IOF_Virtual& stream) const;
};

class DS_PatternBrushC final : public DS_PatternBrush {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_PatternBrushC";

  DS_PatternBrushC() = default;
  DS_PatternBrushC(const DS_PatternBrushC&) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
};

}  // namespace tl

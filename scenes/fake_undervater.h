#pragma once
// FakeUndervater: a scene seen from under water. The whole finished frame
// (picture and every layer) is drawn offscreen, then FinishFrame draws it onto
// the back buffer once through an embedded underwater effect (effect 88),
// which wobbles it in both directions. The effect is the scene's own: it is
// not a layer of the slide and has no run-time object.
//
// Stored form (after its header; version 2): version 1 holds only the
// effect's speed (ReadUInt), which plays at half that value; from version 2 a
// DS_UnderwaterFX item whose settings the embedded effect takes. Then the
// DS_2D_Light section with its own header.

#include <cstdint>
#include <memory>

#include "layers/effects/underwater_fx.h"
#include "scenes/ds_2d_light.h"

namespace tl {

class FakeUndervater final : public DS_2D_Light {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"FakeUndervater";

  FakeUndervater();
  ~FakeUndervater() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void CreateDeviceResources(ScreenContext& screen) override;
  void FinishFrame(ScreenContext& screen) override;
  void RenderBackground(ScreenContext& screen, bool clearOnly) override;
  void Advance(ScreenContext& screen, float time) override;
  bool NeedsSceneTexture() const override;

  DS_UnderwaterFX& Underwater() { return *underwater; }
  const DS_UnderwaterFX& Underwater() const { return *underwater; }

 private:
  std::unique_ptr<DS_UnderwaterFX> underwater;
};

}  // namespace tl

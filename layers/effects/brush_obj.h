#pragma once
// DS_BrushObj: the run-time object of every effect layer. It owns the layer
// copy, advances its effect clock and lets it draw.
//
// It reads the picture below it when the layer asks for that and its effect
// can repaint the whole picture from it ("MainFX"). A frame with a reader is
// drawn offscreen up to the reader, which must draw it onto the screen: a
// reader without such a technique (no effect, a pattern brush, fire) would
// leave the screen without the picture, so it draws over it like any layer.

#include <memory>

#include "layers/base/ds_abobj.h"
#include "layers/effects/fx_constructor.h"

namespace tl {

class DS_BrushObj final : public DS_ABObj {
 public:
  explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> layerCopy);

  void Render(ScreenContext& screen, DS_ABRender& scene) override { effectLayer_->RenderEffect(screen, scene); }
  void Advance(ScreenContext& /*screen*/, float time) override { effectLayer_->AdvanceEffect(time); }
  void UpdateLayout(const ScreenContext& /*screen*/) override {}
  bool UsesBackground() const override;

  DS_FX_Constructor& EffectLayer() { return *effectLayer_; }
  const DS_FX_Constructor& EffectLayer() const { return *effectLayer_; }

 private:
  DS_FX_Constructor* effectLayer_;  // the owned layer copy, seen as an effect layer
};

}  // namespace tl

#pragma once
// DS_BrushObj: the run-time object of every effect layer. It owns the layer
// copy, advances its effect clock and lets it draw; it reads the picture
// below it whenever the layer says so.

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
  bool UsesBackground() const override { return effectLayer_->ReadsBackground(); }

  DS_FX_Constructor& EffectLayer() { return *effectLayer_; }
  const DS_FX_Constructor& EffectLayer() const { return *effectLayer_; }

 private:
  DS_FX_Constructor* effectLayer_;  // the owned layer copy, seen as an effect layer
};

}  // namespace tl

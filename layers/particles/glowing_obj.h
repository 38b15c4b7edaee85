#pragma once
// DS_GlowingObj: the run-time object of a glow layer (DS_GlowEffectCtrl). It
// owns the layer copy, its particles and their sprite batch (without picture
// animation), and a 512 × 512 target pair that gathers the glow.
//
// Every frame Advance runs the layer's FrameHook, moves the particles and
// rebuilds the batch. Render draws through the layer's effect, which must
// offer the techniques "Blend_Max", "Blend_Screen", "Blend_Normal" and
// "Common" and the parameters "Texture1", "Texture2" and "BlendColor":
//   1. "Blend_Max", Texture1 = glowTexture: the sprites into the cleared glow
//      target, laid out for it in the offscreen position;
//   2. "Blend_Screen" (blendMode 1) or "Blend_Normal" (any other value),
//      BlendColor = the layer's BlendColor(), Texture1 = the picture drawn
//      so far, Texture2 = the glow target: the background quad, which must
//      repaint the whole picture area;
//   3. "Common", Texture1 = spriteTexture: the sprites on top.
// The object reads the picture below it only when it has an effect: without
// one it draws nothing, and the picture below stays as it was drawn.

#include <cstdint>
#include <memory>

#include "drawing/target_pair.h"
#include "layers/base/ds_abobj.h"
#include "layers/particles/particle_geom_array.h"

namespace tl {

class DS_GlowEffectCtrl;

class DS_GlowingObj : public DS_ABObj, public ParticleGeomArray {
 public:
  static constexpr std::uint32_t kGlowTargetSize = 512;

  // Makes the particles of the copy's `count` with their buffers on the
  // screen's device, loads the copy's effect and pictures through the
  // screen's store, and makes the glow target.
  DS_GlowingObj(ScreenContext& screen, std::unique_ptr<DS_GlowEffectCtrl> layerCopy);
  ~DS_GlowingObj() override;

  void Render(ScreenContext& screen, DS_ABRender& scene) override;
  void Advance(ScreenContext& screen, float time) override;
  void UpdateLayout(const ScreenContext& /*screen*/) override {}
  bool UsesBackground() const override;

  DS_GlowEffectCtrl& Props() { return *glowLayer_; }
  const DS_GlowEffectCtrl& Props() const { return *glowLayer_; }
  const TargetPair& GlowTarget() const { return glowTarget_; }

 private:
  DS_GlowEffectCtrl* glowLayer_;  // the layer copy, owned through DS_ABObj
  TargetPair glowTarget_;
};

}  // namespace tl

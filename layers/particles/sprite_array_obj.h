#pragma once
// DS_SpriteArrayObj: the run-time object of a particle layer. It owns the
// layer copy, its particles and their sprite batch, and the sprite picture's
// frames (plus an optional overlay picture drawn over the same sprites).
//
// Every frame: Advance moves the particles on the layer clock, steps the
// picture animation and rebuilds the batch (with redrawOnFrameChangeOnly only
// when the picture's frame changed); Render hands the batch (Batch()) to the
// scene's DrawSpriteArray, which owns every render state of the draw.

#include <cstdint>
#include <memory>

#include "archive/primitives.h"
#include "drawing/sprite_batch.h"
#include "layers/base/ds_abobj.h"
#include "layers/particles/animated_texture.h"
#include "layers/particles/particle_geom_array.h"
#include "platform/gpu/resources.h"

namespace tl {

class DS_ABRender;
class DS_ParticleSystemCtrl;

class DS_SpriteArrayObj : public DS_ABObj, public AnimatedTexture<ParticleGeomArray> {
 public:
  // Resolves the sprite picture (and the overlay picture) through the
  // screen's resource store and makes the particles of the copy's `count`, in
  // the screen's scene size, with their buffers on the screen's device.
  DS_SpriteArrayObj(ScreenContext& screen, std::unique_ptr<DS_ParticleSystemCtrl> layerCopy);
  ~DS_SpriteArrayObj() override;

  void Render(ScreenContext& screen, DS_ABRender& scene) override;
  void Advance(ScreenContext& screen, float time) override;
  void UpdateLayout(const ScreenContext& screen) override;
  bool HitTest(Point point) override;

  // The sprites as the scene draws them: buffers, the picture's current frame,
  // the overlay, the layer's blend mode and the world matrix.
  SpriteBatch Batch() const;

  DS_ParticleSystemCtrl& Props() { return *props; }
  const DS_ParticleSystemCtrl& Props() const { return *props; }

  std::shared_ptr<gpu::Texture> overlayTexture;  // null without an overlay picture
  std::int32_t outlineValue = 0;                 // handed to the renderer with the outline
};

}  // namespace tl

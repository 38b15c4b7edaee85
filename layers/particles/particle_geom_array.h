#pragma once
// ParticleGeomArray: the particles of one particle layer and the sprite batch
// built from them. The layer's `count` is bound to SetParticleCount, so the
// batch follows every change of it; every frame MoveParticles runs the layer
// clock and the family's MoveParticle, and BuildGeometry writes one quad per
// particle into the vertex buffer in place (nothing is allocated per frame),
// as many as the layer's fill limit lets it draw.
//
// The strip animation (a picture of stripFrames frames side by side) runs on
// the layer's scaled time and is shared by all particles of the layer.

#include <cstdint>
#include <vector>

#include "drawing/vertex_formats.h"
#include "layers/particles/particle_record.h"
#include "layers/particles/sprite_array.h"
#include "params/control_holder.h"

namespace tl {

class DS_ParticleSystemCtrl;

class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
 public:
  ParticleGeomArray() = default;
  ~ParticleGeomArray() override;

  // Binds to `layer` (which must outlive this array): the binding's first
  // delivery of `count` makes the particles and their buffers on `device`
  // (the device of the screen the layer plays on; every later change of the
  // count makes them there too). `pictureAspect` is the sprite picture's
  // height ÷ width, given to every new particle.
  void Attach(gpu::Device* device, DS_ParticleSystemCtrl& layer, float pictureAspect);

  // The count binding's handler: buffers for min(n, kMaxParticles) sprites
  // (n = 0 releases them: nothing is drawn), and new particles until the
  // list holds that many. A longer list keeps its extra particles, which
  // still move but are not drawn.
  void SetParticleCount(std::uint32_t n);
  // The layer clock to `time`, then the family's MoveParticle for every
  // particle in list order.
  void MoveParticles(float time);
  // The quads of the first `count` particles into the vertex buffer, as far
  // as their area stays within the layer's fill limit (FilledSprites).
  void BuildGeometry();

  // The sprites that `count` asks to be drawn, within the cap.
  static std::uint32_t DrawnCount(std::uint32_t count);
  // The sprites the batch draws: the first ones whose total area stays within
  // kMaxFillScenes scene areas at the last build, each counted with at most
  // one scene area (the rasterizer clips the rest); all of the buffers'
  // sprites before the first build. The first sprite always fits.
  std::uint32_t FilledSprites() const;

  DS_ParticleSystemCtrl* props = nullptr;  // the layer copy, owned by the run-time object
  std::vector<ParticleRecord> particles;   // in creation order
  std::uint32_t stripIndex = 0;
  float stripSwitchTime = 0.0f;

 private:
  gpu::Device* device_ = nullptr;
  float pictureAspect_ = 1.0f;
  bool filledBuilt_ = false;  // since the buffers were made
  std::uint32_t filled_ = 0;
  bool fillReported_ = false;  // one line on standard error per batch
  // Last, so that the binding leaves `count` before anything else goes.
  ControlHolder<ParticleGeomArray> controls_;
};

}  // namespace tl

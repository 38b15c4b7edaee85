/*
 * Keeps one layer's particle list and its vertex batch in step. Attach stores the device, the
 * layer and the picture aspect, then binds the layer's count to SetParticleCount, which remakes
 * the buffers and grows the list. Each frame, MoveParticles advances the layer clock and lets the
 * family move every particle, and BuildGeometry writes each drawn particle's quad into the locked
 * buffer. While building, it sums the sprites' areas and stops at the fill limit, keeping the
 * number that fit for FilledSprites. Every method reads the layer through props, so Attach must
 * come first.
 */
#include "layers/particles/particle_geom_array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "archive/ds_string.h"
#include "layers/particles/particle_system_ctrl.h"
#include "params/bindings.h"

namespace tl {

ParticleGeomArray::~ParticleGeomArray() = default;

void ParticleGeomArray::Attach(gpu::Device* device, DS_ParticleSystemCtrl& layer, float pictureAspect) {
  device_ = device;
  props = &layer;
  pictureAspect_ = pictureAspect;
  controls_.SetOwner(*this);
  // Bound only after device_, props and pictureAspect_ are set, because each delivery of count
  // runs SetParticleCount, which uses all three.
  BindValue(layer.count, &ParticleGeomArray::SetParticleCount, controls_);
}

std::uint32_t ParticleGeomArray::DrawnCount(std::uint32_t count) {
  return std::min(count, DS_ParticleSystemCtrl::kMaxParticles);
}

std::uint32_t ParticleGeomArray::FilledSprites() const {
  // Before any build since the buffers were made, every sprite counts; after one, the stored count
  // is clamped, so filled_ 40 with 30 sprites gives 30.
  return filledBuilt_ ? std::min(filled_, SpriteCount()) : SpriteCount();
}

void ParticleGeomArray::SetParticleCount(std::uint32_t n) {
  // New buffers are drawn whole until a build measures them.
  filledBuilt_ = false;
  // 1. No sprites: no buffers, so that nothing (not even an older batch) is drawn.
  if (n == 0) {
    CreateSprites(device_, 0);
    return;
  }
  // Example: n = 100000 gives drawn = 65536 and one message naming both numbers; n = 500 gives 500
  // and no message.
  const std::uint32_t drawn = DrawnCount(n);
  if (drawn < n) {
    std::fprintf(stderr, "particle layer \"%s\": %u sprites asked for, %u made (the most one layer makes)\n",
                 DiagnosticText(props->name).c_str(), n, drawn);
  }
  // 2.
  CreateSprites(device_, drawn);
  // 3.
  if (particles.size() >= drawn) return;
  particles.reserve(drawn);
  // Colour and alpha are read once for all new particles; each starts at full fade with the
  // layer's alpha, and the family's InitParticle may still overwrite any of these fields.
  const std::uint32_t rgb = props->ColorRgb();
  const std::uint32_t alpha = props->Alpha();
  while (particles.size() < drawn) {
    ParticleRecord particle;
    props->CreateParticleRecord(particle, pictureAspect_);
    particle.markTime = 0.0f;
    particle.fade = 1.0f;
    // The random sign lets new particles start fading either way.
    particle.fadeVelocity = props->fadeSpeed * DS_ParticleSystemCtrl::RandomSign();
    particle.argb = (alpha << 24) | rgb;
    particles.push_back(particle);
    // InitParticle runs on the stored element after the base set-up and the defaults above, so the
    // family's values take precedence.
    props->InitParticle(particles.back());
  }
}

void ParticleGeomArray::MoveParticles(float time) {
  // The clock is advanced before any particle moves, so every particle in this frame moves against
  // the same clock state.
  props->AdvanceClock(time);
  for (ParticleRecord& particle : particles) props->MoveParticle(particle);
}

void ParticleGeomArray::BuildGeometry() {
  // 1.
  const std::uint32_t drawn = DrawnCount(props->count.Value());
  // Skipped while the buffers or the list disagree with count; vertexCount divided by the vertices
  // per sprite must equal drawn, and the list must hold at least drawn records.
  if (vertexCount / kVerticesPerSprite != drawn || particles.size() < drawn) return;
  // 2.
  const std::span<DX_V::PCT> vertices = LockVertices();
  // A lock that yields no memory leaves the last vertices and the fill record unchanged.
  if (vertices.empty()) return;
  // 3.
  const bool flipV = props->flipV.Value() != 0;
  const bool flipH = props->flipH.Value() != 0;
  const bool strip = props->stripEnabled;
  const float stripFrames = static_cast<float>(props->StripFrameCount());
  // A rate of 4 gives one strip-frame switch per 0.25 units of scaled time.
  const float stripPeriod = 1.0f / props->stripRate;
  const float scaledTime = props->scaledTime;
  // Computed in double so that large sides do not overflow; in a zero-size scene every area is
  // clamped to 0, so every sprite fits.
  const double sceneArea =
      static_cast<double>(std::max(props->SceneWidth(), 0)) * static_cast<double>(std::max(props->SceneHeight(), 0));
  const double fillLimit = DS_ParticleSystemCtrl::kMaxFillScenes * sceneArea;
  double filledArea = 0.0;
  std::uint32_t filled = 0;
  DX_V::PCT* out = vertices.data();
  for (std::uint32_t i = 0; i < drawn; ++i, out += kVerticesPerSprite) {
    const ParticleRecord& p = particles[i];
    const float hw = p.halfWidth;
    const float hh = p.halfHeight;
    const Vector3& u = p.axisU;
    const Vector3& v = p.axisV;
    // C = p − hw·U − hh·V; the other corners add 2hw·U and 2hh·V.
    const float cx = p.posX - hw * u.x - hh * v.x;
    const float cy = p.posY - hw * u.y - hh * v.y;
    const float cz = p.posZ - hw * u.z - hh * v.z;
    const float wx = 2.0f * hw * u.x, wy = 2.0f * hw * u.y, wz = 2.0f * hw * u.z;
    const float hx = 2.0f * hh * v.x, hy = 2.0f * hh * v.y, hz = 2.0f * hh * v.z;
    // The quad's area on the scene; a sprite larger than the scene (or not a
    // number) counts as the scene. Comparisons false for NaN on purpose.
    double area = std::fabs(static_cast<double>(wx) * hy - static_cast<double>(wy) * hx);
    if (!(area <= sceneArea)) area = sceneArea;
    // Drawing stops at the first sprite that would cross the limit, even if later, smaller ones
    // would fit; in a 1000×1000 scene the limit is 16,000,000, so of 20 sprites each clamped to
    // the scene, the first 16 are drawn.
    if (filledArea + area > fillLimit) break;
    filledArea += area;
    ++filled;

    // Flips swap the texture edges, not the corners, so the quad stays in place.
    float v0 = p.texV0, v1 = p.texV1;
    if (flipV) std::swap(v0, v1);
    float u0 = p.texU0, u1 = p.texU1;
    if (flipH) std::swap(u0, u1);
    if (strip) {
      // Examined for every particle; after an advance the time condition no
      // longer holds in the same frame, so all particles show one strip frame.
      if (scaledTime - stripSwitchTime > stripPeriod) {
        stripIndex = props->NextStripFrame(stripIndex);
        stripSwitchTime = scaledTime;
      } else if (stripSwitchTime > scaledTime) {
        // A switch time ahead of the clock means the clock has moved back; resetting it to 0 lets
        // the period be measured again.
        stripSwitchTime = 0.0f;
      }
      // With 4 frames and stripIndex 2, u runs from 0.5 to 0.75; the strip replaces the particle's
      // own u range.
      u0 = static_cast<float>(stripIndex) / stripFrames;
      u1 = static_cast<float>(stripIndex + 1) / stripFrames;
      if (flipH) std::swap(u0, u1);
    }

    // The corners are written in this order: bottom-left, top-left, bottom-right, top-right (y
    // down, unmirrored axes), each with its matching u and v.
    out[0] = DX_V::PCT{cx + hx, cy + hy, cz + hz, p.argb, u0, v1};
    out[1] = DX_V::PCT{cx, cy, cz, p.argb, u0, v0};
    out[2] = DX_V::PCT{cx + wx + hx, cy + wy + hy, cz + wz + hz, p.argb, u1, v1};
    out[3] = DX_V::PCT{cx + wx, cy + wy, cz + wz, p.argb, u1, v0};
  }
  // 4.
  UnlockVertices();
  // Recorded only after a complete build, so an early return keeps the previous count for
  // FilledSprites.
  filledBuilt_ = true;
  filled_ = filled;
  // Once the message is printed, fillReported_ stays set, so later overfull frames print nothing.
  if (filled < drawn && !fillReported_) {
    fillReported_ = true;
    std::fprintf(stderr,
                 "particle layer \"%s\": its sprites cover more than %g times the picture; %u of %u drawn (the most "
                 "area one layer draws)\n",
                 DiagnosticText(props->name).c_str(), DS_ParticleSystemCtrl::kMaxFillScenes, filled, drawn);
  }
}

}  // namespace tl

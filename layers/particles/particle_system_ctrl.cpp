/*
 * Implements the work shared by particle layers. It turns a layer into a run-time sprite array
 * through a prepared clone, converts version-1 pictures and resolves them through the resource
 * store, sets up and sizes particle records, places sprites inside the view, runs the fade cycle
 * and packs vertex colours. The random helpers wrap the process generator, so all families draw
 * from one sequence.
 */
#include "layers/particles/particle_system_ctrl.h"

#include <cmath>
#include <utility>

#include "document/doc_res_manager.h"
#include "drawing/screen_context.h"
#include "layers/particles/sprite_array_obj.h"
#include "platform/crt/rand.h"

namespace tl {

std::uint8_t TruncatedLowByte(float value) {
  constexpr float kTwoTo31 = 2147483648.0f;
  if (!(std::fabs(value) < kTwoTo31)) return 0;  // also NaN
  // Example: 300.7 truncates to 300 and keeps 44; -1.5 truncates to -1 and keeps 255; 3e9 gives 0.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) & 0xFFu);
}

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::CreateObject(ScreenContext& screen) const {
  return CreateSpriteArray(screen);
}

std::unique_ptr<DS_SpriteArrayObj> DS_ParticleSystemCtrl::CreateSpriteArray(ScreenContext& screen) const {
  // The copy is prepared rather than this layer, which the slide destroys
  // right after; the object sees the same pictures either way.
  std::unique_ptr<DS_ParticleSystemCtrl> copy = Clone();
  copy->PrepareImages(screen.store);
  return std::make_unique<DS_SpriteArrayObj>(screen, std::move(copy));
}

void DS_ParticleSystemCtrl::PrepareImages(DS_DocResManager* store) {
  // A layer that already names a picture keeps it and its version-1 lists untouched; only a
  // conversion clears them, so a second call does nothing.
  if (!spriteImage.Path().empty()) return;
  if (store == nullptr) return;
  spriteImage.SetValue(store->LinkFromFrames(legacyFiles, legacyFrameDurations));
  // A zero resource id means no overlay, and overlayImage is left as it was.
  if (legacyFile.resourceId != 0) overlayImage.SetValue(store->LinkFromEmbedded(legacyFile));
  legacyFiles.clear();
  legacyFrameDurations.clear();
}

const TextureSet* DS_ParticleSystemCtrl::ResolveSpritePicture(DS_DocResManager* store) const {
  if (store == nullptr) return nullptr;
  // Any imageMode other than 1 uses the plain texture set; the pointer refers to the set the store
  // returns.
  if (imageMode == 1) return &store->GetModuleTextureSet(spriteImage.Value());
  return &store->GetTextureSet(spriteImage.Value());
}

void DS_ParticleSystemCtrl::CreateParticleRecord(ParticleRecord& particle, float pictureAspect) const {
  // 1.
  particle = ParticleRecord{};
  // 2.
  particle.aspect = pictureAspect;
  // Example: a picture 100 wide and 50 high with a 4-frame strip gives 0.5 × 4 = 2, the aspect of
  // one frame 25 wide.
  if (stripEnabled) particle.aspect *= static_cast<float>(StripFrameCount());
  // 3.
  particle.axisU = Vector3{1, 0, 0};
  particle.axisV = Vector3{0, 1, 0};
  particle.posX = 100.0f;
  particle.posY = 100.0f;
  particle.posZ = 0.0f;
  // 4.
  particle.sizeFactor = sizeMin + RandomUnit() * (sizeMax - sizeMin);
  // 5.
  SetHalfExtents(particle, particle.sizeFactor * static_cast<float>(size.Value()) * 0.5f);
  // 6.
  particle.texV0 = 0.0f;
  particle.texV1 = 1.0f;
  particle.texU0 = 0.0f;
  particle.texU1 = 1.0f;
}

void DS_ParticleSystemCtrl::SetHalfExtents(ParticleRecord& particle, float e) {
  // The larger side gets e: aspect 2 with e = 10 gives halfHeight 10 and halfWidth 5; aspect 0.5
  // gives halfWidth 10 and halfHeight 5.
  if (particle.aspect < 1.0f) {
    particle.halfWidth = e;
    particle.halfHeight = e * particle.aspect;
  } else {
    particle.halfHeight = e;
    particle.halfWidth = e / particle.aspect;
  }
}

Vector3 DS_ParticleSystemCtrl::RandomPointInsideView(const ParticleRecord& particle) const {
  const ViewArea area = View();
  const float hw = particle.halfWidth;
  const float hh = particle.halfHeight;
  const float rx = RandomUnit();
  // With a view from 0 to 800 and hw 50, x lies in [50, 750].
  const float x = (area.x0 + hw) + rx * ((area.x1 - hw) - (area.x0 + hw));
  const float ry = RandomUnit();
  const float y = (area.y0 + hh) + ry * ((area.y1 - hh) - (area.y0 + hh));
  return Vector3{x, y, 0.0f};
}

void DS_ParticleSystemCtrl::FadeCycle(ParticleRecord& particle) {
  // Example: fade 0.9, velocity 0.5 and step 0.4 give 1.1, which with fadeMax 1 is set to 1 and
  // the velocity turns.
  particle.fade += step * particle.fadeVelocity;
  if (particle.fade < fadeMin) {
    // InitParticle runs before the reset, so any fade the family chooses there is replaced by
    // fadeMin.
    InitParticle(particle);
    particle.fade = fadeMin;
    particle.fadeVelocity = -particle.fadeVelocity;
  } else if (particle.fade > fadeMax) {
    particle.fade = fadeMax;
    particle.fadeVelocity = -particle.fadeVelocity;
  }
}

std::uint32_t DS_ParticleSystemCtrl::ColorRgb() const {
  // Example: color 0x00332211 gives red 0x11, green 0x22, blue 0x33, packed as 0x00112233.
  const std::uint32_t bgr = color.Value();
  const std::uint32_t red = bgr & 0xFFu;
  const std::uint32_t green = (bgr >> 8) & 0xFFu;
  const std::uint32_t blue = (bgr >> 16) & 0xFFu;
  return (red << 16) | (green << 8) | blue;
}

void DS_ParticleSystemCtrl::UpdateColor(ParticleRecord& particle) const {
  // Alpha 200 at fade 0.5 gives 100; only the low byte is kept, so 200 × 1.5 = 300 keeps 44.
  const std::uint32_t alpha = TruncatedLowByte(static_cast<float>(Alpha()) * particle.fade);
  particle.argb = (alpha << 24) | ColorRgb();
}

// These wrappers draw from the one shared generator, so the order of calls decides which values
// each particle gets.
float DS_ParticleSystemCtrl::RandomUnit() { return RandUnit(); }

float DS_ParticleSystemCtrl::RandomRange(float a, float b) { return RandRange(a, b); }

float DS_ParticleSystemCtrl::RandomSign() { return RandSign(); }

bool DS_ParticleSystemCtrl::RandomChance() { return RandChance(); }

}  // namespace tl

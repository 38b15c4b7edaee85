#pragma once
// DS_ParticleSystemCtrl: the base of every particle layer, a sprite layer
// whose sprites are particles that a family places (InitParticle) and moves
// (MoveParticle). The base gives what the families share: the common set-up
// of a particle record, the run-time object, the conversion of version-1
// picture data, the random numbers and the geometric tests below.
//
// A family is one class with its own header and source:
//   class DS_XConstructor final : public DS_ParticleSystemCtrl {
//     kClassName, kVersion; its own fields (parameters, floats);
//     ReadItem (its fields, then DS_BaseSpriteProp::ReadLevel), Write;
//     Clone (a copy; a family with bindings rebinds in its copy constructor);
//     InitParticle, MoveParticle;
//   };
//   and in its source: RegisterLayer<DS_XConstructor>(u"DS_XConstructor").
//
// Random numbers: r = Rand() ÷ 32767 from the process generator (never
// seeded, so every run draws the same sequence); a random sign is +1 for an
// even draw and -1 for an odd one, and a choice with one chance in two is
// "yes" for an odd draw.
//
// Conventions of the helpers: X0 = viewX0 × W, X1 = viewX1 × W,
// Y0 = viewY0 × H, Y1 = viewY1 × H for the scene size W × H.

#include <cmath>
#include <cstdint>
#include <memory>

#include "document/doc_res_types.h"
#include "layers/base/base_sprite_prop.h"
#include "layers/particles/particle_record.h"
#include "platform/math/types.h"

namespace tl {

class DS_ABObj;
class DS_DocResManager;
class DS_SpriteArrayObj;
struct ScreenContext;

// The view area in scene pixels.
struct ViewArea {
  float x0 = 0;
  float x1 = 0;
  float y0 = 0;
  float y1 = 0;
};

class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
 public:
  // The most particles one layer makes. The count comes from the archive; a
  // particle costs 172 bytes of record and 96 of vertices, so 65,536 (four
  // full draw batches, about 17 MB) is far beyond any real layer and still
  // affordable, where an unchecked count could ask for gigabytes.
  static constexpr std::uint32_t kMaxParticles = 65536;
  // The most sprite area one layer draws in a frame, in areas of its scene
  // (W × H). The count cap alone still lets 65,536 big sprites cover the
  // picture a thousand times over, a frame of many seconds in software. The
  // demo's layers cover at most 0.42 of the scene (its grass), whole slides
  // 0.46; a few scenes' worth is already a heavy fog. Beyond the limit only
  // the first sprites that fit within it are drawn (ParticleGeomArray).
  static constexpr double kMaxFillScenes = 16.0;

  // A new layer of the same class with a deep copy of every archived field;
  // its clock starts at 0.
  virtual std::unique_ptr<DS_ParticleSystemCtrl> Clone() const = 0;
  // PrepareImages on a copy, then a sprite array owning the copy, for `screen`.
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;

  // Version-1 picture data becomes spriteImage (and overlayImage): the frames
  // and durations are registered with `store` as one picture. Nothing happens
  // when spriteImage already names a picture, or without a store.
  void PrepareImages(DS_DocResManager* store);

  // The common set-up of a new particle: a zeroed record, the aspect of one
  // picture frame (`pictureAspect` is the sprite picture's height ÷ width as
  // the resource store reports it, times the strip frames when the strip is
  // on), unit axes, position (100, 100), a random size factor, the half
  // extents and the full texture.
  void CreateParticleRecord(ParticleRecord& particle, float pictureAspect) const;
  // Half extents for a sprite whose larger side is 2e, at the record's aspect.
  static void SetHalfExtents(ParticleRecord& particle, float e);

  // The picture the sprites show, as `store` resolves it (a frame sequence
  // when imageMode is 1); null without a resource store.
  const TextureSet* ResolveSpritePicture(DS_DocResManager* store) const;
  // stripFrames, with a strip of 0 frames counted as one frame.
  std::uint32_t StripFrameCount() const { return stripFrames == 0 ? 1 : stripFrames; }

  // ---- Helpers of the families ----
  // Inline: the families call them for every particle in every frame.
  ViewArea View() const {
    const auto width = static_cast<float>(SceneWidth());
    const auto height = static_cast<float>(SceneHeight());
    return ViewArea{viewX0 * width, viewX1 * width, viewY0 * height, viewY1 * height};
  }
  // A point at which the whole sprite lies inside the view area.
  Vector3 RandomPointInsideView(const ParticleRecord& particle) const;
  // The sprite lies entirely outside the area on that side.
  bool IsLeftOfView(const ParticleRecord& p) const { return View().x0 > p.posX + std::fabs(p.halfWidth); }
  bool IsRightOfView(const ParticleRecord& p) const { return View().x1 < p.posX - std::fabs(p.halfWidth); }
  bool IsBelowView(const ParticleRecord& p) const { return View().y1 < p.posY - std::fabs(p.halfHeight); }
  bool IsAboveView(const ParticleRecord& p) const { return View().y0 > p.posY + std::fabs(p.halfHeight); }
  // The sprite's edge (signed half extents) lies beyond that side.
  bool CrossesTop(const ParticleRecord& p) const { return View().y0 > p.posY - p.halfHeight; }
  bool CrossesBottom(const ParticleRecord& p) const { return View().y1 < p.posY + p.halfHeight; }
  bool CrossesRight(const ParticleRecord& p) const { return View().x1 < p.posX + p.halfWidth; }
  // The fade cycle: fade moves by step × fadeVelocity; above fadeMax it stops
  // there and turns; below fadeMin the particle is placed anew (the family's
  // InitParticle), starts at fadeMin and turns. The colour is left to the caller.
  void FadeCycle(ParticleRecord& particle);
  // argb = the layer's alpha × fade as the alpha byte, over the layer's colour.
  void UpdateColor(ParticleRecord& particle) const;
  // The vertex colour's red, green and blue (0x00RRGGBB) from `color` (0x00BBGGRR).
  std::uint32_t ColorRgb() const;

  // a + r × (b − a), in single precision.
  static float RandomRange(float a, float b);
  // r, in [0, 1] with both ends included.
  static float RandomUnit();
  static float RandomSign();
  static bool RandomChance();

 protected:
  DS_ParticleSystemCtrl() = default;
  DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl& other) = default;

  // What CreateObject makes, for families that set more on the object.
  std::unique_ptr<DS_SpriteArrayObj> CreateSpriteArray(ScreenContext& screen) const;
};

// The low byte of truncate(value), as the colour packing keeps it: values of
// magnitude 2^31 and more (all multiples of 256) and NaN give 0, and negative
// values wrap as in two's complement.
std::uint8_t TruncatedLowByte(float value);

}  // namespace tl

#pragma once
// DS_DischargeFXConstructor: an electric discharge between two points, a
// chain of `count` sprites laid end to end along a jagged path. Ten times per
// unit of scaled time a new path replaces the old one, and every frame the
// chain is drawn part of the way from the old path to the new one (morphRate
// per unit of scaled time, held at the new path once it is reached). Each
// sprite shows one of the two bolt pictures stacked in its picture, picked
// again (and flipped at random) every flickerInterval seconds of frame time.
// Inner sprites show only the middle of the picture, u 0.195 to 0.805, so
// that the picture's ends appear only at the two ends of the chain.
//
// Path i has `count` segments, one for each particle, in particle order; the
// layer's particle cap holds for the paths too. A step of the path bends off
// the straight line to the end point by up to jitter × the remaining
// distance in each axis; the last step ends at the end point. Points are in
// scene pixels in the plane of the scene (z is carried along unbent).
// Coordinates beyond ±kMaxCoordinate (and NaN) are taken as that bound (0),
// so that no path holds a value that is not a finite number.
//
// Stored form (after its header, version 1): startPoint and endPoint (three
// ReadFloat each), jitter ReadUInt, boltStyle ReadInt, flickerInterval
// ReadUInt, morphRate ReadUInt, then the DS_GlowEffectCtrl level.

#include <cstdint>
#include <memory>
#include <vector>

#include "layers/particles/glow_effect_ctrl.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "platform/math/types.h"

namespace tl {

// One step of a discharge path.
struct PathSegment {
  Vector3 centre{};
  Vector3 tangent{};  // unit: the step's direction
  Vector3 normal{};   // unit: across the path, the same for every step
  float length = 0;
};

class DS_DischargeFXConstructor final : public DS_GlowEffectCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_DischargeFXConstructor";
  static constexpr char16_t kStockModule[] = u"shelfpack.dll";
  static constexpr std::int64_t kEffectId = 97;
  static constexpr std::int64_t kBoltPictureId = 95;       // boltStyle not 0
  static constexpr std::int64_t kPlainBoltPictureId = 98;  // boltStyle 0
  // Scaled time between two new paths, at least.
  static constexpr float kRegenerateInterval = 0.1f;
  // The u range of the picture that inner sprites show.
  static constexpr float kInnerU0 = 0.195f;
  static constexpr float kInnerU1 = 0.805f;
  // A thousand times a large screen's width; a bolt reaching beyond it
  // would be drawn off the screen anyway.
  static constexpr float kMaxCoordinate = 1.0e7f;

  DS_DischargeFXConstructor();
  DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other);
  ~DS_DischargeFXConstructor() override;

  // Every version stores the same fields.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  // A copy of every field, the paths and run-time fields included.
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  // The paths follow the count (made anew only when their size differs, so
  // that making n particles takes n steps, not n²); the particle starts on
  // the first of its two pictures.
  void InitParticle(ParticleRecord& particle) override;
  // The particle takes the next segment of the drawn path; a particle past
  // the paths' last segment has none and is left empty.
  void MoveParticle(ParticleRecord& particle) override;
  // The effect, spriteImage set to the stock bolt picture of boltStyle, then
  // the glow and sprite textures.
  void LoadResources(DS_DocResManager* store) override;
  // Starts the chain at the first segment and makes a new path when the
  // interval has passed (paths that no longer match the count are made anew).
  void FrameHook() override;

  // Fills the segments `path` holds (its size is the segment count) with a
  // new random path from startPoint to endPoint.
  void GeneratePath(std::vector<PathSegment>& path) const;
  // The segments of the paths for the current count: count within the
  // layer's particle cap.
  std::uint32_t PathSegments() const;

  MediaParamT<Vector3> startPoint;
  MediaParamT<Vector3> endPoint;
  UINTSclaleTo<float> jitter;
  MediaParamT<std::int32_t> boltStyle;
  UINTSclaleTo<float> flickerInterval;  // seconds: 0.1 − value ÷ 1000
  UINTSclaleTo<float> morphRate;

  // Run-time.
  std::vector<PathSegment> pathOld;
  std::vector<PathSegment> pathNew;
  std::uint32_t segmentIndex = 0;
  float lastRegen = 0.0f;  // the scaled time of the last new path
  bool regenerated = true;

 private:
  // Both paths made anew when they do not hold PathSegments() segments.
  void FollowCount();
};

}  // namespace tl

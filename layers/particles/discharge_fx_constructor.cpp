/*
 * Builds and animates an electric bolt as a chain of sprites. GeneratePath fills a segment vector
 * with a jagged path between the bounded end points, and FollowCount keeps pathOld and pathNew
 * sized to the particle count. FrameHook resets segmentIndex and, once kRegenerateInterval of
 * scaled time has passed, copies pathNew into pathOld and draws a fresh pathNew. After that, each
 * MoveParticle call takes the next segment and places its sprite between the two paths, flickering
 * its picture half on frame time.
 */
#include "layers/particles/discharge_fx_constructor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "archive/item.h"
#include "layers/particles/particle_geom_array.h"
#include "platform/crt/rand.h"
#include "platform/math/vector.h"

namespace tl {

namespace {

constexpr float kJitterScale = 0.01f;
constexpr std::uint32_t kDefaultJitter = 50;
// With the default 100 the flicker interval is 0.1 − 0.1 = 0 seconds, so a sprite picks again
// whenever frame time has moved on at all.
constexpr float kFlickerScale = -0.001f;
constexpr float kFlickerOffset = 0.1f;
constexpr std::uint32_t kDefaultFlicker = 100;
constexpr float kMorphScale = 0.1f;
// The default morph rate is 50 × 0.1 = 5 per unit of scaled time, so 0.1 after a new path the
// chain is half way there.
constexpr std::uint32_t kDefaultMorph = 50;
constexpr std::uint32_t kDefaultSize = 50;
constexpr std::int32_t kScreenBlend = 1;
constexpr std::uint32_t kBoltColor = 0xFFFFCC;  // 0x00BBGGRR: pale cyan
constexpr std::uint32_t kGlowBlue = 0xFF9900;   // an electric blue
// The direction of a step that has none (start and end in one point).
constexpr Vector3 kNoDirection{1.0f, 0.0f, 0.0f};

// The unit vector of v, or `fallback` when v has no length (or none that a
// float holds).
Vector3 UnitOr(const Vector3& v, const Vector3& fallback) {
  const float length = Vec3Length(v);
  // The negated test also catches a NaN length.
  if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
  return Vector3{v.x / length, v.y / length, v.z / length};
}

float Bounded(float value) {
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, -DS_DischargeFXConstructor::kMaxCoordinate, DS_DischargeFXConstructor::kMaxCoordinate);
}

Vector3 Bounded(const Vector3& v) { return Vector3{Bounded(v.x), Bounded(v.y), Bounded(v.z)}; }

Vector3 Lerp(const Vector3& a, const Vector3& b, float x) {
  return Vector3{a.x + x * (b.x - a.x), a.y + x * (b.y - a.y), a.z + x * (b.z - a.z)};
}

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
  jitter.SetScaleAndOffset(kJitterScale, 0.0f);
  jitter.SetValue(kDefaultJitter);
  boltStyle.SetValue(1);
  flickerInterval.SetScaleAndOffset(kFlickerScale, kFlickerOffset);
  flickerInterval.SetValue(kDefaultFlicker);
  morphRate.SetScaleAndOffset(kMorphScale, 0.0f);
  morphRate.SetValue(kDefaultMorph);
  effectLink.SetValue(FileLinkKey{kStockModule, kEffectId});
  size.SetValue(kDefaultSize);
  blendMode.SetValue(kScreenBlend);
  color.SetValue(kBoltColor);
  glowColor.SetValue(kGlowBlue);
}

DS_DischargeFXConstructor::DS_DischargeFXConstructor(const DS_DischargeFXConstructor& other) = default;
DS_DischargeFXConstructor::~DS_DischargeFXConstructor() = default;

void DS_DischargeFXConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  startPoint.ReadRaw(stream);
  endPoint.ReadRaw(stream);
  jitter.ReadAndSet(stream);
  boltStyle.ReadRaw(stream);
  flickerInterval.ReadAndSet(stream);
  morphRate.ReadAndSet(stream);
  DS_GlowEffectCtrl::ReadLevel(stream);
}

void DS_DischargeFXConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  startPoint.Write(stream);
  endPoint.Write(stream);
  jitter.Write(stream);
  boltStyle.Write(stream);
  flickerInterval.Write(stream);
  morphRate.Write(stream);
  DS_GlowEffectCtrl::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_DischargeFXConstructor::Clone() const {
  return std::make_unique<DS_DischargeFXConstructor>(*this);
}

std::uint32_t DS_DischargeFXConstructor::PathSegments() const { return ParticleGeomArray::DrawnCount(count.Value()); }

void DS_DischargeFXConstructor::GeneratePath(std::vector<PathSegment>& path) const {
  // 1.
  const std::size_t n = path.size();
  if (n < 1) return;
  const Vector3 start = Bounded(startPoint.Value());
  const Vector3 end = Bounded(endPoint.Value());
  const Vector3 total = end - start;
  // Across the path; a path without a direction gets the normal of kNoDirection.
  const Vector3 normal = UnitOr(Vector3{total.y, -total.x, 0.0f}, Vector3{kNoDirection.y, -kNoDirection.x, 0.0f});
  const float j = jitter.Derived();
  Vector3 current = start;
  // 2.
  for (std::size_t e = 0; e < n; ++e) {
    const Vector3 remaining = end - current;
    // Each step covers the rest of the way divided by the steps left: 100 pixels with 4 steps left
    // gives 25, so later steps make up for earlier ones that strayed.
    const float stepLength = Vec3Length(remaining) / static_cast<float>(n - e);
    Vector3 direction = remaining;
    // The last step gets no jitter and points straight at the end point.
    if (e + 1 != n) {
      const float a = RandomRange(-j, j);
      const float b = RandomRange(-j, j);
      // Each axis bends by the other axis's remaining distance: with remaining (100, 0) and jitter
      // 0.5, x is unchanged and y may turn by up to 50.
      direction.x = remaining.x + a * remaining.y;
      direction.y = remaining.y + b * remaining.x;
    }
    PathSegment& segment = path[e];
    segment.tangent = UnitOr(direction, kNoDirection);
    segment.normal = normal;
    const Vector3 next = current + segment.tangent * stepLength;
    segment.centre = (current + next) * 0.5f;
    segment.length = stepLength;
    current = next;
  }
}

void DS_DischargeFXConstructor::FollowCount() {
  const std::uint32_t segments = PathSegments();
  // Matching sizes return at once, so InitParticle, called for each particle, does not redraw the
  // paths.
  if (pathOld.size() == segments && pathNew.size() == segments) return;
  pathOld.assign(segments, PathSegment{});
  pathNew.assign(segments, PathSegment{});
  GeneratePath(pathOld);
  GeneratePath(pathNew);
}

void DS_DischargeFXConstructor::InitParticle(ParticleRecord& particle) {
  FollowCount();
  particle.texV0 = 0.0f;
  particle.texV1 = 0.5f;
}

void DS_DischargeFXConstructor::FrameHook() {
  segmentIndex = 0;
  FollowCount();
  // Only scaled time counts: while it stands still, both paths and the morph point stay as they
  // are.
  if (scaledTime - lastRegen > kRegenerateInterval) {
    lastRegen = scaledTime;
    regenerated = true;
    pathOld = pathNew;  // same size: the storage is reused
    GeneratePath(pathNew);
  } else {
    regenerated = false;
  }
}

void DS_DischargeFXConstructor::MoveParticle(ParticleRecord& particle) {
  const std::uint32_t index = segmentIndex;
  segmentIndex += 1;
  // segmentIndex counts calls since FrameHook, so particles beyond the paths' segment count get
  // zero half extents.
  if (index >= pathOld.size() || index >= pathNew.size()) {
    particle.halfWidth = 0.0f;
    particle.halfHeight = 0.0f;
    return;
  }
  // 1. and 2. Part of the way to the new path, never beyond it.
  const float x = std::clamp((scaledTime - lastRegen) * morphRate.Derived(), 0.0f, 1.0f);
  const PathSegment& from = pathOld[index];
  const PathSegment& to = pathNew[index];
  // 3.
  particle.axisU = Lerp(from.tangent, to.tangent, x);
  particle.axisV = Lerp(from.normal, to.normal, x);
  // Half of the interpolated segment length, so neighbouring sprites meet end to end.
  particle.halfWidth = (from.length + x * (to.length - from.length)) * 0.5f;
  particle.halfHeight = static_cast<float>(size.Value()) * 0.5f;
  const Vector3 centre = Lerp(from.centre, to.centre, x);
  particle.posX = centre.x;
  particle.posY = centre.y;
  particle.posZ = centre.z;
  particle.familyA = 0.0f;
  particle.familyB = 0.0f;
  particle.familyC = 0.0f;
  particle.velX = 0.0f;
  particle.velY = 0.0f;
  particle.velZ = 0.0f;
  // 4. Flicker on frame time.
  const float now = lastTime;
  // The flicker runs on unscaled frame time, so it goes on while scaled time stands still.
  if (flickerInterval.Derived() < now - particle.markTime) {
    particle.markTime = now;
    if (Rand() % 2 == 0) {
      particle.texV0 = 0.5f;
      particle.texV1 = 1.0f;
    } else {
      particle.texV0 = 0.0f;
      particle.texV1 = 0.5f;
    }
    // Swapping texV0 and texV1 flips the chosen picture half vertically.
    if (Rand() % 2 != 0) std::swap(particle.texV0, particle.texV1);
  }
  // 5.
  particle.texU0 = index == 0 ? 0.0f : kInnerU0;
  // The last index is measured against pathNew, which FollowCount keeps the same size as pathOld.
  particle.texU1 = index + 1 == pathNew.size() ? 1.0f : kInnerU1;
  // 6.
  UpdateColor(particle);
}

void DS_DischargeFXConstructor::LoadResources(DS_DocResManager* store) {
  // 1. and 3. run in the base, around 2.
  spriteImage.SetValue(FileLinkKey{kStockModule, boltStyle.Value() != 0 ? kBoltPictureId : kPlainBoltPictureId});
  DS_GlowEffectCtrl::LoadResources(store);
}

}  // namespace tl

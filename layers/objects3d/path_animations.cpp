#include "layers/objects3d/path_animations.h"

#include <cmath>

#include "drawing/ds_frame.h"
#include "layers/objects3d/degree_rotations.h"
#include "platform/crt/rand.h"
#include "platform/math/vector.h"

namespace tl {

namespace {

// One step counts at most this many seconds, however long the frame took.
constexpr float kMaxStep = 0.2f;
// The distance of a leaf from the pivot it swings about.
constexpr float kSwingArm = 50.0f;
// The factor of the angle steps, a float constant used in double arithmetic.
constexpr double kAngleStep = 0.4000000059604645;

// A unit vector of `degrees` on the y-down screen.
Vector3 ScreenDirection(float degrees) {
  Vector3 v = Vec3TransformCoord(Vector3{1, 0, 0}, RotZ(degrees));
  v.y = -v.y;
  return v;
}

// A tumbling rate: ±(7 + 3r), the sign drawn first.
float TumbleRate() {
  const float sign = RandSign();
  return sign * (7 + 3 * RandUnit());
}

// A swinging rate: 0 for half of the leaves, else ±(3 + 4r).
float SwingRate() {
  const float swings = Rand() % 2 != 0 ? 1.0f : 0.0f;
  const float sign = RandSign();
  return swings * (sign * (3 + 4 * RandUnit()));
}

void Turn(float& angle, float rate, float dt, std::uint32_t speed) {
  angle = static_cast<float>(angle + rate * dt * static_cast<float>(speed) * kAngleStep);
}

}  // namespace

FallSettings::FallSettings() {
  fallSpeed.SetValue(50);
  spin.SetValue(100);
  SetFallDirection(0);
}

FallSettings::FallSettings(const FallSettings& other)
    : leafSize(other.leafSize),
      fallSpeed(other.fallSpeed),
      wobble(other.wobble),
      wobbleChanges(other.wobbleChanges),
      spin(other.spin) {
  SetFallDirection(other.fallDirection_);
}

void FallSettings::SetFallDirection(std::int32_t degrees) {
  fallDirection_ = degrees;
  dirVector_ = ScreenDirection(static_cast<float>(degrees));
  crossVector_ = ScreenDirection(static_cast<float>(degrees) + 90.0f);
}

DS_SreamAnim::DS_SreamAnim(const FallSettings& fall, const PathClock& pathClock) : settings(&fall), clock(&pathClock) {
  const float x = RandUnit() * clock->width;
  const float y = RandUnit() * clock->height;
  place = MatrixTranslation(x, y, 0);
  wobbleValue = 2 * RandUnit() - 1;
  speedFactor = 0.07f + RandUnit() * 0.059999995f;
}

void DS_SreamAnim::Apply(DS_Frame& /*frame*/) { Step(); }

void DS_SreamAnim::Step() {
  const FallSettings& s = *settings;
  const float now = clock->time;
  const float width = clock->width;
  const float height = clock->height;
  // 1.
  dt = std::fabs(now - lastTime);
  lastTime = now;
  if (dt > kMaxStep) dt = kMaxStep;
  // 2. to 4.
  const float margin = static_cast<float>(s.leafSize.Value()) * 0.5f;
  const float w = static_cast<float>(s.wobble.Value()) * 0.02f * wobbleValue;
  const float distance = static_cast<float>(s.fallSpeed.Value()) * speedFactor * dt * 50;
  const float dx = distance * (w * s.CrossVector().x + s.DirVector().x);
  const float dy = distance * (w * s.CrossVector().y + s.DirVector().y);
  // 5. A point well beyond an edge re-enters at the opposite one.
  float& x = place.m[3][0];
  float& y = place.m[3][1];
  if (dy > 0 && y > height + margin) {
    x = RandRange(0, width);
    y = -margin;
  } else if (dy < 0 && y < -margin) {
    x = RandRange(0, width);
    y = height + margin;
  } else if (dx > 0 && x > width + margin) {
    x = -margin;
    y = RandRange(0, height);
  } else if (dx < 0 && x < -margin) {
    x = width + margin;
    y = RandRange(0, height);
  } else {
    x += dx;
    y += dy;
  }
  // 6. A wobble of no changes keeps its value for ever.
  const std::uint32_t changes = s.wobbleChanges.Value();
  if (changes != 0 &&
      100.0f / static_cast<float>(changes) < static_cast<float>(s.fallSpeed.Value()) * (now - wobbleMark) * 0.1f) {
    wobbleMark = now;
    if (RandChance()) wobbleValue = 2 * RandUnit() - 1;
  }
}

DS_LeafFallAnim::DS_LeafFallAnim(const FallSettings& fall, const PathClock& pathClock)
    : DS_SreamAnim(fall, pathClock),
      tumbleRateX(TumbleRate()),
      tumbleRateY(TumbleRate()),
      tumbleRateZ(TumbleRate()),
      swingRateY(SwingRate()),
      swingRateX(SwingRate()) {
  tumbleX = tumbleRateX;
  tumbleY = tumbleRateY;
  tumbleZ = tumbleRateZ;
  swingY = swingRateY;
  swingX = swingRateX;
}

void DS_LeafFallAnim::Apply(DS_Frame& frame) {
  // 1.
  Step();
  // 2. The mesh at a radius of leafSize ÷ 2; a mesh of no extent (all its
  // points in one) keeps its own size rather than an infinite one.
  const float leafRadius = static_cast<float>(settings->leafSize.Value()) * 0.5f;
  const float k = frame.boundRadius > 0 && std::isfinite(frame.boundRadius) ? leafRadius / frame.boundRadius : 1.0f;
  // 3.
  const std::uint32_t spin = settings->spin.Value();
  const std::uint32_t wobble = settings->wobble.Value();
  Turn(tumbleX, tumbleRateX, dt, spin);
  Turn(tumbleY, tumbleRateY, dt, spin);
  Turn(tumbleZ, tumbleRateZ, dt, spin);
  Turn(swingY, swingRateY, dt, wobble);
  Turn(swingX, swingRateX, dt, wobble);
  // 4. and 5. Tumbling about its centre, hanging from a swinging pivot at
  // the stream's position.
  const Matrix m = MatrixScaling(k, k, k) * RotX(tumbleX) * RotZ(tumbleZ) * RotY(tumbleY) *
                   (MatrixTranslation(0, 0, kSwingArm) * RotY(swingY)) * RotX(swingX) * place;
  frame.worldMatrix = frame.localMatrix * m;
}

}  // namespace tl

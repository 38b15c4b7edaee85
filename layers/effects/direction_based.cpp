/*
 * Keeps a direction-based effect's direction vector in step with its angle. Both constructors bind
 * the angle's change notice to UpdateDirections and compute the direction once. The stored section
 * is read and written here, ahead of the effect base section.
 */
#include "layers/effects/direction_based.h"

#include "archive/item.h"
#include "params/bindings.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

DS_DirectionBased::DS_DirectionBased(std::int64_t effectId) : DS_FX_Constructor(effectId) { SetUp(); }

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), distance(other.distance), angle(other.angle), direction(other.direction) {
  SetUp();
}

DS_DirectionBased::~DS_DirectionBased() = default;

void DS_DirectionBased::SetUp() {
  controls_.SetOwner(*this);
  BindNotify(angle, &DS_DirectionBased::UpdateDirections, controls_);
  UpdateDirections();
}

void DS_DirectionBased::UpdateDirections() {
  // Example: angle 90 gives θ = (360 − 90)° = 270°, which is 3π/2 in radians; angle 0 turns by a
  // full 360° and leaves about (1, 0, 0).
  const float theta = (360.0f - static_cast<float>(static_cast<std::int32_t>(angle.Value()))) * kPi / 180.0f;
  direction = Vec3TransformNormal(Vector3{1, 0, 0}, MatrixRotationZ(theta));
}

void DS_DirectionBased::ReadLevel(DS_IOF_Virtual& stream) {
  ReadItemHeader(stream);
  distance.ReadAndSet(stream);
  angle.ReadRaw(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_DirectionBased::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  distance.Write(stream);
  angle.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

}  // namespace tl

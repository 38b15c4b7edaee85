/*
 * Moves sprites along a flow whose rotation comes from direction. The constructor and the copy
 * constructor bind direction to OnDirectionChanged, which rebuilds flowRotation, flowVector and
 * crossVector. Each step adds the flow and a sideways wobble times turbulence, scales the sum by
 * sizeFactor and adds the bounce corrections kept in familyA and familyB. The sprite then bounces
 * or wraps at the view edges. Older stored versions have their orientation flag turned into an
 * orientation value.
 */
#include "layers/particles/flow_constructor.h"

#include <cmath>

#include "archive/item.h"
#include "params/bindings.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

DS_FlowConstructor::DS_FlowConstructor() {
  turbulence.SetScaleAndOffset(kTurbulenceScale, 0.0f);
  wobbleRate.SetScaleAndOffset(kWobbleRateScale, 0.0f);
  SetUp();
}

DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      direction(other.direction),
      turbulence(other.turbulence),
      wobbleRate(other.wobbleRate),
      flowSpeed(other.flowSpeed),
      orientation(other.orientation),
      flowRotation(other.flowRotation),
      flowVector(other.flowVector),
      crossVector(other.crossVector) {
  // controls_ is not copied: SetUp gives this copy a holder of its own, bound to its own
  // direction.
  SetUp();
}

DS_FlowConstructor::~DS_FlowConstructor() = default;

void DS_FlowConstructor::SetUp() {
  controls_.SetOwner(*this);
  BindValue(direction, &DS_FlowConstructor::OnDirectionChanged, controls_);
}

void DS_FlowConstructor::OnDirectionChanged(std::uint32_t degrees) {
  // Counter-clockwise on a y-down screen is clockwise in the rotation's terms.
  // In float, so that a direction beyond 360 is still an angle.
  const float theta = (360.0f - static_cast<float>(degrees)) * kPi / 180.0f;
  flowRotation = MatrixRotationZ(theta);
  // flowSpeed is taken as it is now; changing flowSpeed alone leaves flowVector as it was until
  // direction is set again.
  flowVector = Vec4Transform(Vector4{flowSpeed, 0, 0, 0}, flowRotation);
  crossVector = Vec4Transform(Vector4{0, 1, 0, 0}, flowRotation);
}

void DS_FlowConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  direction.ReadRaw(stream);
  turbulence.ReadAndSet(stream);
  wobbleRate.ReadAndSet(stream);
  stream.ReadFloat(flowSpeed);
  // Version 1 stores no orientation, so the current value stays.
  if (version == 2) {
    // A yes/no value then: any non-zero value turns the sprites to the flow.
    std::int32_t turned = orientation.Value();
    stream.ReadInt(turned);
    orientation.StoreRaw(turned != 0 ? kAlongFlow : kUpright);
  } else if (version >= 3) {
    orientation.ReadRaw(stream);
  }
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_FlowConstructor::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_FlowConstructor::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  direction.Write(stream);
  turbulence.Write(stream);
  wobbleRate.Write(stream);
  stream.WriteFloat(flowSpeed);
  orientation.Write(stream);
  DS_BaseSpriteProp::WriteLevel(stream);
}

void DS_FlowConstructor::Write(DS_IOF_Virtual& stream) const { WriteLevel(stream); }

std::unique_ptr<DS_ParticleSystemCtrl> DS_FlowConstructor::Clone() const {
  return std::make_unique<DS_FlowConstructor>(*this);
}

void DS_FlowConstructor::SizeParticle(ParticleRecord& particle) const {
  const float e = static_cast<float>(size.Value()) * particle.sizeFactor * 0.5f;
  SetHalfExtents(particle, e);
  UpdateColor(particle);
  switch (orientation.Value()) {
    case kAlongFlow:
      particle.axisU = Vec3TransformNormal(Vector3{1, 0, 0}, flowRotation);
      particle.axisV = Vec3TransformNormal(Vector3{0, 1, 0}, flowRotation);
      break;
    case kUpright:
      particle.axisU = Vector3{1, 0, 0};
      particle.axisV = Vector3{0, 1, 0};
      break;
    default:  // the mirroring orientations set the axes as the particle moves
      break;
  }
}

void DS_FlowConstructor::InitParticle(ParticleRecord& particle) {
  // 1.
  particle.velZ = 2.0f * RandomUnit() - 1.0f;
  // 2.
  const Vector3 position = RandomPointInView();
  particle.posX = position.x;
  particle.posY = position.y;
  particle.posZ = position.z;
  particle.familyA = 0.0f;
  particle.familyB = 0.0f;
  particle.familyC = 0.0f;
  particle.velX = 0.0f;
  particle.velY = 0.0f;
  // 3.
  SizeParticle(particle);
}

void DS_FlowConstructor::MoveParticle(ParticleRecord& particle) {
  const ViewArea area = View();
  float a = particle.familyA;
  float b = particle.familyB;
  const float w = particle.velZ;
  const float s = particle.sizeFactor;
  const float t = turbulence.Derived();
  // 1.
  const float vx = (crossVector.x * w * t + flowVector.x) * s + a;
  const float vy = (crossVector.y * w * t + flowVector.y) * s + b;
  // 2.
  particle.posX += step * vx;
  particle.posY += step * vy;
  // 3. Vertical edges: bounce inside an area that ends within the scene's
  // height, wrap around in one that spans it.
  if (viewY0 > 0.0f || viewY1 < 1.0f) {
    // A correction survives only while it equals twice this step's velocity, which is −2 × the
    // uncorrected velocity. With uncorrected 10, a bounce sets b to −20 and vy becomes −10. Once
    // the wobble makes the uncorrected velocity 12, vy is −8 and 2 × vy is −16, so b is dropped
    // and the particle resumes the uncorrected course.
    if (b != 2.0f * vy && b != 0.0f) b = 0.0f;
    if (particle.posY + particle.halfHeight > area.y1) {
      // Subtracting twice the velocity reverses it; a second bounce at −10 brings b back to 0.
      b = b - 2.0f * vy;
      // The sprite is put one pixel inside the edge, so the edge test is false right after.
      particle.posY = area.y1 - particle.halfHeight - 1.0f;
    } else if (CrossesTop(particle)) {
      b = b - 2.0f * vy;
      particle.posY = area.y0 + particle.halfHeight + 1.0f;
    }
  } else if (IsBelowView(particle)) {
    // Moving up by the area's height plus the sprite's height puts a sprite that is just below the
    // bottom edge just above the top one, at a new random x.
    particle.posY += (area.y0 - area.y1) - 2.0f * particle.halfHeight;
    particle.posX = RandomRange(area.x0, area.x1);
  } else if (IsAboveView(particle)) {
    particle.posY += (area.y1 - area.y0) + 2.0f * particle.halfHeight;
    particle.posX = RandomRange(area.x0, area.x1);
  }
  // 4. Horizontal edges, likewise.
  if (viewX0 > 0.0f || viewX1 < 1.0f) {
    if (a != 2.0f * vx && a != 0.0f) a = 0.0f;
    if (area.x0 > particle.posX - particle.halfWidth) {
      a = a - 2.0f * vx;
      particle.posX = area.x0 + particle.halfWidth + 1.0f;
    } else if (CrossesRight(particle)) {
      a = a - 2.0f * vx;
      particle.posX = area.x1 - particle.halfWidth - 1.0f;
    }
  } else if (IsLeftOfView(particle)) {
    particle.posX += (area.x1 - area.x0) + 2.0f * particle.halfWidth;
    particle.posY = RandomRange(area.y0, area.y1);
  } else if (IsRightOfView(particle)) {
    particle.posX += (area.x0 - area.x1) - 2.0f * particle.halfWidth;
    particle.posY = RandomRange(area.y0, area.y1);
  }
  particle.familyA = a;
  particle.familyB = b;
  // 5.
  if (orientation.Value() == kMirrorHorizontally) {
    particle.axisU = Vector3{std::copysign(1.0f, vx), 0, 0};
    particle.axisV = Vector3{0, 1, 0};
  } else if (orientation.Value() == kMirrorVertically) {
    particle.axisU = Vector3{1, 0, 0};
    particle.axisV = Vector3{0, std::copysign(1.0f, vy), 0};
  }
  // 6. A derived rate of 0 gives an infinite period: the wobble never changes.
  if (1.0f / wobbleRate.Derived() < scaledTime - particle.markTime) {
    particle.markTime = scaledTime;
    if (RandomChance()) particle.velZ = 2.0f * RandomUnit() - 1.0f;
  }
}

}  // namespace tl

/*
 * Animates and stores the butterfly layer. Approacher moves a value to a target at a signed rate.
 * Each butterfly is a body frame with two wing frames. The body's AC_Butterfly sets each wing's
 * matrix and flag, and AC_ButterflyWing applies them to its own frame. Each frame, AC_Butterfly
 * builds the body's attitude, beats the wings, moves in the picture plane, steps its approachers,
 * then applies edge rules and random decisions. DS_ButterflyConstructor supplies the two draw
 * items, builds the frame tree and keeps the stored fields.
 */
#include "layers/objects3d/butterfly.h"

#include <cmath>

#include "archive/item.h"
#include "layers/objects3d/degree_rotations.h"
#include "params/bindings.h"
#include "platform/crt/rand.h"
#include "platform/math/vector.h"

namespace tl {

namespace {

constexpr char16_t kStockModule[] = u"shelfpack.dll";
constexpr std::int64_t kBodyPicture = 6;
constexpr std::int64_t kBodyMesh = 68;
constexpr std::int64_t kWingMesh = 69;

}  // namespace

// Example: current 10, rate 50, SetTarget(0, 0) keeps the size 50 and sets rate to −50. When the
// target equals current, the rate turns negative, and Step then returns at once.
void Approacher::SetTarget(float newTarget, float newRate) {
  if (newRate != 0) rate = std::fabs(newRate);
  target = newTarget;
  rate = newTarget > current ? std::fabs(rate) : -std::fabs(rate);
}

void Approacher::Step(float dt) {
  if (current == target) return;
  current += dt * rate;
  // Overshoot lands exactly on the target. Example: current 0, target 25, rate 50, dt 1 gives 50,
  // which is clamped to 25.
  if ((rate > 0 && current > target) || (rate < 0 && current < target)) current = target;
}

void AC_ButterflyWing::Apply(DS_Frame& frame) {
  // The wing's matrix follows its local matrix, and the flag follows the controller.
  frame.worldMatrix = frame.localMatrix * wingMatrix;
  frame.cullCounterClockwise = wingFlag;
}

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& owner, AC_ButterflyWing& a, AC_ButterflyWing& b)
    : layer(&owner), wingA(&a), wingB(&b), pitchMatrix(MatrixRotationX(0.1745329f)), mirror(MatrixScaling(-1, 1, 1)) {
  // A random start position and heading. The heading begins already on target, with a turn rate of
  // 350.
  position = layer->RandomPointInView();
  const float h = RandUnit() * 360.0f;
  heading = Approacher{h, h, 350};
  controls_.SetOwner(*this);
  BindValue(layer->size, &AC_Butterfly::OnSizeChanged, controls_);
}

AC_Butterfly::~AC_Butterfly() = default;

void AC_Butterfly::OnSizeChanged(std::uint32_t size) {
  // Example: a size of 150 scales the body by 1.5.
  const float s = static_cast<float>(size) / 100.0f;
  sizeScale = MatrixScaling(s, s, s);
}

void AC_Butterfly::Apply(DS_Frame& frame) {
  const float step = layer->step;
  // 1. to 7. The body's attitude: heading, the nose raised while slow, a
  // constant pitch, and the bank of a turn.
  Matrix m = RotY(heading.current) * frame.localMatrix;
  // A heading more than 5° short of its target banks to +25, and more than 5° past it to −25.
  // Within ±5 the bank is left as it is.
  const float d = heading.current - heading.target;
  if (d < -5) {
    bank.SetTarget(25, 0);
  } else if (d > 5) {
    bank.SetTarget(-25, 0);
  }
  // Below speed 100 the nose rises. Example: speed 50 adds a turn of 7.5.
  if (flightSpeed.current < 100) m = RotX((1 - flightSpeed.current / 100) * 15) * m;
  m = pitchMatrix * m;
  m = RotZ(bank.current) * m;
  // Once the bank reaches its target, it heads back to level.
  if (bank.current == bank.target) bank.SetTarget(0, 0);
  // 8. and 9. The beat; the body bobs with it.
  flapAngle += step * 7 * flapVelocity;
  if (flapAngle > flapMax) flapVelocity = -160;
  if (flapAngle < flapMin) flapVelocity = 100;
  // Example: flapAngle 45 lowers the body by 3.
  m = MatrixTranslation(0, -3 * flapAngle / 45, 0) * m;
  // 10.
  wingA->wingMatrix = RotZ(flapAngle);
  wingB->wingMatrix = RotZ(flapAngle) * mirror;
  // The flags are opposite, matching the mirrored wing.
  wingA->wingFlag = flapAngle > 0;
  wingB->wingFlag = flapAngle < 0;
  // 11. and 12. Flight in the picture plane.
  Vector3 velocity = Vec3TransformCoord(Vector3{flightSpeed.current, 0, 0}, RotY(heading.current));
  velocity.y = climb.current;
  position.x += step * velocity.x;
  position.y += step * velocity.y;
  position.z = 0;
  m = m * MatrixTranslation(position.x, position.y, position.z);
  // 13.
  climb.Step(step);
  bank.Step(step);
  heading.Step(step);
  flightSpeed.Step(step);
  // 14. and 15.
  KeepInView();
  FollowFlightState();
  // 16.
  frame.worldMatrix = sizeScale * m;
}

void AC_Butterfly::KeepInView() {
  const auto width = static_cast<float>(layer->SceneWidth());
  const auto height = static_cast<float>(layer->SceneHeight());
  // Leaving the top of the area requests low beat and a downward climb. Leaving the bottom
  // requests full beat and climbs up at 190.
  if (position.y < layer->viewY0 * height) {
    requestedState = 1;
    climb.SetTarget(100, 0);
  } else if (position.y > layer->viewY1 * height) {
    requestedState = 0;
    climb.SetTarget(-190, 0);
  }
  // At the left edge the course turns to 0, to the right; at the right edge it turns to −180. Both
  // edges also set speed 300.
  if (position.x < layer->viewX0 * width) {
    heading.SetTarget(0, 350);
    flightSpeed.SetTarget(300, 0);
  } else if (position.x > layer->viewX1 * width) {
    heading.SetTarget(-180, 350);
    flightSpeed.SetTarget(300, 0);
  }
}

void AC_Butterfly::FollowFlightState() {
  // The three cases in turn: a change of state completed here lets the
  // decision below be taken in the same frame.
  if (state != requestedState && requestedState == 1) {
    // Low beat: the wings swing in their lower half only, entered once they
    // are low enough, and then sink slowly to the bottom.
    flapMax = 0;
    // Low beat is entered only once the wings fall below flapMin × 0.5, which is −27.5 with the
    // defaults. The beat then slows a hundredfold, for example −160 to −1.6.
    if (flapAngle < flapMin * 0.5f) {
      state = 1;
      flapVelocity = -std::fabs(flapVelocity) / 100;
    }
  }
  if (state != requestedState && requestedState == 0) {
    // Full beat starts at once, with flapMax restored to −flapMin, 55 with the defaults.
    state = 0;
    flapMax = -flapMin;
    flapVelocity = flightSpeed.current <= 20 ? 160 : RandRange(-160, flightSpeed.current / 3 - 50);
  }
  // Decisions wait until the state matches the request and more than 0.25 units of scaled time
  // have passed since the last one.
  if (state != requestedState || !(layer->scaledTime - lastDecision > 0.25f)) return;
  // Values 3 and 4 both fall to default, so a new course is tried in two cases of five.
  switch (Rand() % 5) {
    case 0:
      requestedState = 0;
      climb.SetTarget(RandRange(-190, 0), 0);
      break;
    case 1:
      requestedState = 1;
      climb.SetTarget(RandRange(100, 150), 0);
      break;
    case 2:
      requestedState = 0;
      flightSpeed.SetTarget(RandRange(-25, 300), 0);
      break;
    default:
      // A new course only in full beat and once the last turn is complete.
      if (state == 0 && heading.current == heading.target) {
        const bool odd = Rand() % 2 != 0;
        const float rate = RandRange(50, 350);
        // The course is near 0, to the right, or near 180, to the left.
        const float course = odd ? RandRange(-25, 25) : RandRange(155, 205);
        heading.SetTarget(course, rate);
      }
      break;
  }
  // The decision time is recorded even when the default case changed nothing.
  lastDecision = layer->scaledTime;
}

DS_ButterflyConstructor::DS_ButterflyConstructor()
    : bodyTexture(FileLinkKey{kStockModule, kBodyPicture}), bodyMesh(FileLinkKey{kStockModule, kBodyMesh}) {
  tuningA.SetValue(50);
  tuningB.SetValue(50);
  objectMesh.StoreRaw(FileLinkKey{kStockModule, kWingMesh});
  viewFlag = true;
  size.SetValue(100);
}

void DS_ButterflyConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  bodyTexture.ReadRaw(stream);
  bodyMesh.ReadRaw(stream);
  tuningA.ReadAndSet(stream);
  tuningB.ReadAndSet(stream);
  // Version 1 items have no wingScale and keep the current value.
  if (version >= 2) stream.ReadFloat(wingScale);
  DS_3D_Obj_Ctrl::ReadLevel(stream);
}

void DS_ButterflyConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  bodyTexture.Write(stream);
  bodyMesh.Write(stream);
  tuningA.Write(stream);
  tuningB.Write(stream);
  stream.WriteFloat(wingScale);
  DS_3D_Obj_Ctrl::WriteLevel(stream);
}

void DS_ButterflyConstructor::BuildDrawItems(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const {
  items.resize(2);
  LoadDrawItem(screen, items[0], bodyTexture.Value(), bodyMesh.Value());
  LoadDrawItem(screen, items[1], objectTexture.Value(), objectMesh.Value());
  items[1].transparent = true;
}

void DS_ButterflyConstructor::AssignFrames(std::span<const std::unique_ptr<DS_Frame>> instances,
                                           std::vector<ObjectDrawItem>& items) const {
  AssignRootsAndChildren(instances, items);
}

std::unique_ptr<DS_Frame> DS_ButterflyConstructor::CreateInstance() {
  auto wingA = std::make_unique<AC_ButterflyWing>();
  auto wingB = std::make_unique<AC_ButterflyWing>();
  auto body = std::make_unique<DS_Frame>();
  // The body is half size and turned a quarter turn about y.
  body->localMatrix = MatrixScaling(0.5f, 0.5f, 0.5f) * MatrixRotationY(kPi / 2);
  body->animation = std::make_unique<AC_Butterfly>(*this, *wingA, *wingB);
  // The wing frames take ownership of the wing animations. AC_Butterfly keeps pointers to them,
  // which stay valid because moving a unique_ptr does not move the object.
  for (std::unique_ptr<AC_ButterflyWing>* wing : {&wingA, &wingB}) {
    auto frame = std::make_unique<DS_Frame>();
    frame->localMatrix = MatrixScaling(wingScale, wingScale, wingScale);
    frame->animation = std::move(*wing);
    body->children.push_back(std::move(frame));
  }
  return body;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ButterflyConstructor::Clone() const {
  return std::make_unique<DS_ButterflyConstructor>(*this);
}

}  // namespace tl

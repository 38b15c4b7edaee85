#include "scenes/dsm_camera.h"

#include <cmath>

#include "platform/crt/rand.h"
#include "platform/math/matrix.h"

namespace tl {
namespace {

constexpr char16_t kClassName[] = u"DSM_Camera";

constexpr float kZoomScale = 0.01f;
constexpr std::uint32_t kDefaultZoom = 120;  // 1.2
constexpr float kSpeedScale = 0.02f;
constexpr std::uint32_t kDefaultSpeed = 50;  // real time

// An even draw rests the camera this long (camera seconds); an odd one moves it
// for kMoveSeconds plus up to kMoveSpread more.
constexpr float kRestSeconds = 0.5f;
constexpr float kMoveSeconds = 5.0f;
constexpr float kMoveSpread = 2.0f;

// 0 … 2 as the C library's rand() gives it: 2 × rand() ÷ RAND_MAX.
float TwiceRandomFraction() { return 2.0f * static_cast<float>(Rand()) / static_cast<float>(kRandMax); }

}  // namespace

DSM_Camera::DSM_Camera() {
  zoom.SetScaleAndOffset(kZoomScale, 0);
  zoom.SetValue(kDefaultZoom);
  speed.SetScaleAndOffset(kSpeedScale, 0);
  speed.SetValue(kDefaultSpeed);
}

void DSM_Camera::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  motion.ReadRaw(stream);
  zoom.ReadAndSet(stream);
  speed.ReadAndSet(stream);
}

void DSM_Camera::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  motion.Write(stream);
  zoom.Write(stream);
  speed.Write(stream);
}

void DSM_Camera::TakeSettings(const DSM_Camera& other) {
  motion = other.motion;
  zoom = other.zoom;
  speed = other.speed;
}

CameraPose DSM_Camera::Advance(float time) {
  // 1. The camera clock; time running backwards adds nothing.
  speed.Advance(time);

  // 2.
  if (motion.Value() != 0 && armed == 1) {
    const float d = speed.Phase();
    if (d >= segmentEnd) {
      segmentStart = d;
      startPanX = targetPanX;
      startPanY = targetPanY;
      if (Rand() % 2 == 0) {
        segmentEnd = d + kRestSeconds;  // the targets stay: a rest
      } else {
        targetPanX = TwiceRandomFraction() - 1;
        targetPanY = TwiceRandomFraction() - 1;
        segmentEnd = d + kMoveSeconds + kMoveSpread * static_cast<float>(Rand()) / static_cast<float>(kRandMax);
      }
    }
    // Ease in and out from 0 to 1. A clock so far advanced that a segment's
    // length is lost in its rounding (a huge speed) counts as at the end.
    const float length = segmentEnd - segmentStart;
    const float f = length > 0 ? (1 - std::cos(kPi * (d - segmentStart) / length)) / 2 : 1.0f;
    return {zoom.Derived(), startPanX + f * (targetPanX - startPanX), startPanY + f * (targetPanY - startPanY)};
  }

  // 3.
  return {1.0f, 0.0f, 0.0f};
}

bool DSM_Camera::ArmCamera() {
  const bool wasArmed = armed == 1;
  armed = 1;
  startPanX = 0;
  targetPanX = 0;
  startPanY = 0;
  targetPanY = 0;
  segmentStart = 0;
  segmentEnd = 0;
  return wasArmed;
}

}  // namespace tl

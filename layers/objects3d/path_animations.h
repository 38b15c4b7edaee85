#pragma once
// Path animations: the controllers of the copies of a 3D-in-2D array.
// DS_SreamAnim carries a point across the whole scene in the layer's fall
// direction with a sideways wobble, wrapping round at the edges (a point must
// be leafSize ÷ 2 beyond an edge before it re-enters at a random place of the
// opposite one). DS_LeafFallAnim adds tumbling about the leaf's centre and a
// swing about a pivot 50 units away, which makes a falling leaf.
//
// Both run on the animation clock, the real time that the array last
// advanced to (not scaled by any layer speed); one step counts at most 0.2 s.
// Random draws come from the process generator.

#include <cstdint>

#include "drawing/animation_base.h"
#include "params/media_param_t.h"
#include "platform/math/matrix.h"
#include "platform/math/types.h"

namespace tl {

// The motion settings of a 3D-in-2D array.
class FallSettings {
 public:
  FallSettings();
  FallSettings(const FallSettings& other);
  FallSettings& operator=(const FallSettings&) = delete;

  // The fall direction in degrees on the y-down screen: 0 right, 90 up,
  // 180 left, 270 down; assigning it recomputes both unit vectors.
  void SetFallDirection(std::int32_t degrees);
  std::int32_t FallDirection() const { return fallDirection_; }
  const Vector3& DirVector() const { return dirVector_; }
  const Vector3& CrossVector() const { return crossVector_; }

  MediaParamT<std::uint32_t> leafSize;  // pixels
  MediaParamT<std::uint32_t> fallSpeed;
  MediaParamT<std::uint32_t> wobble;         // sideways wobble and swing
  MediaParamT<std::uint32_t> wobbleChanges;  // how often the wobble may change; 0 never
  MediaParamT<std::uint32_t> spin;           // tumbling speed

 private:
  std::int32_t fallDirection_ = 0;
  Vector3 dirVector_{};
  Vector3 crossVector_{};
};

// Where a path animation reads the time and the scene size.
struct PathClock {
  float time = 0;  // seconds of show time, as last advanced
  float width = 0;
  float height = 0;
};

class DS_SreamAnim : public DS_AnimationBase {
 public:
  // Draws the start position anywhere in the scene, the wobble and the
  // speed factor, in this order.
  DS_SreamAnim(const FallSettings& settings, const PathClock& clock);

  // Only moves the point; the frame is not written.
  void Apply(DS_Frame& frame) override;
  // One step of the stream: move, wrap, perhaps change the wobble.
  void Step();

  float X() const { return place.m[3][0]; }
  float Y() const { return place.m[3][1]; }

  const FallSettings* settings;
  const PathClock* clock;
  Matrix place;  // a translation to the current position
  float wobbleValue;
  float wobbleMark = 0;
  float speedFactor;
  float lastTime = 0;
  float dt = 0;
};

class DS_LeafFallAnim final : public DS_SreamAnim {
 public:
  DS_LeafFallAnim(const FallSettings& settings, const PathClock& clock);

  void Apply(DS_Frame& frame) override;

  // Angles and their rates, in degrees.
  float tumbleX = 0, tumbleY = 0, tumbleZ = 0, swingY = 0, swingX = 0;
  float tumbleRateX, tumbleRateY, tumbleRateZ, swingRateY, swingRateX;
};

}  // namespace tl

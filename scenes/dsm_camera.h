#pragma once
// DSM_Camera: the camera of a scene, an archived item. With motion set it
// drifts slowly over the zoomed picture: it rests or moves, with an ease in
// and out, between random pan positions; without motion the picture stands
// still. The drift runs on the camera's own clock (its speed parameter).
//
//   camera.ArmCamera();                          // when the slide becomes current
//   CameraPose pose = camera.Advance(showTime);  // every frame
//   screen.view.SetCamera(pose.zoom, pose.panX, pose.panY);

#include <cstdint>

#include "archive/iof_stream.h"
#include "archive/item.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"

namespace tl {

// Zoom factor and pans (−1 … 1) for ScreenView::SetCamera.
struct CameraPose {
  float zoom = 1;
  float panX = 0;
  float panY = 0;
};

class DSM_Camera : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 1;

  DSM_Camera();
  DSM_Camera(const DSM_Camera& other) = default;
  DSM_Camera& operator=(const DSM_Camera& other) = default;

  // The three settings after the item header (whose version changes nothing).
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  // Takes motion, zoom and speed, with the speed's clock, from `other`.
  void TakeSettings(const DSM_Camera& other);

  // Runs the camera clock to `time` (seconds) and the drift; the pose to show.
  CameraPose Advance(float time);
  // Restarts the drift from the centre with a new first segment in the next
  // Advance; the clock keeps its time. Returns whether it was armed before.
  bool ArmCamera();
  bool IsArmed() const { return armed == 1; }
  // The most the camera ever magnifies the picture: its zoom when it drifts.
  float LargestZoom() const { return motion.Value() != 0 ? zoom.Derived() : 1.0f; }

  // Non-zero: the camera drifts.
  MediaParamT<std::int32_t> motion;
  // Zoom factor = value × 0.01.
  UINTSclaleTo<float> zoom;
  // Drift speed factor = value × 0.02; also the camera's clock.
  MediaSpeedParam speed;
  std::int32_t armed = 0;
  float startPanX = 0;
  float targetPanX = 0;
  float startPanY = 0;
  float targetPanY = 0;
  float segmentStart = 0;
  float segmentEnd = 0;
};

}  // namespace tl

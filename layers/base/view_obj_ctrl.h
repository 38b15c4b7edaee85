#pragma once
// DS_ViewObjCtrl: a layer placed in an area of the scene, with its own clock.
//
// The area is kept twice: as fractions of the scene size W × H (viewX0 ..
// viewY1, what playback uses) and as scene pixels in viewRect (what an editor
// shows). A change of a viewRect edge sets its fraction through a binding; the
// layout update makes viewRect follow the fractions. W and H are the picture
// size of the screen the layer's object plays on (its PictureMetrics), which
// the object hands to its layer copy with SetSceneSize before the layer places
// or moves anything; 0 × 0 until then.
//
// The layer clock turns frame times into scaled steps: speed 50 is real time,
// 100 double speed, 0 stands still; one frame counts at most kMaxFrameStep
// seconds however long it took. Particles and strip animations run on `step`
// and `scaledTime` only.

#include <array>
#include <cstdint>

#include "archive/iof_stream.h"
#include "archive/primitives.h"
#include "drawing/picture_metrics.h"
#include "drawing/vertex_formats.h"
#include "layers/base/ds_abobj_constructor.h"
#include "params/control_holder.h"
#include "params/media_param_t.h"
#include "params/media_rectangle.h"
#include "platform/math/types.h"

namespace tl {

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_ViewObjCtrl";
  static constexpr std::uint32_t kNormalSpeed = 50;
  static constexpr float kMaxFrameStep = 0.2f;  // seconds of real time per frame, at most
  static constexpr float kSpeedScale = 0.02f;   // speed 50 × 0.02 = 1: real time

  ~DS_ViewObjCtrl() override;

  // Fields, then the DS_ABObj_Constructor level. Every value is stored raw:
  // the bindings do not run, so the stored fractions stay as they are.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // Advances the clock to frame time `time` (seconds): the distance from the
  // previous frame's time counts, so time running backwards still advances.
  void AdvanceClock(float time);

  // The quad over the view area in scene pixels, z = 1: bottom-left, top-left,
  // bottom-right, top-right, with texture corners to match.
  virtual void GetViewQuad(std::array<DX_V::PT, 4>& quad) const;
  // Whether scene point (x, y) hits the layer; plain placed layers never do.
  virtual bool HitTest(float x, float y) const;

  // Makes viewRect follow the fractions for the scene size: each edge
  // becomes truncate(fraction × size), assigned (and so notified) only when it
  // differs. The fractions are not touched.
  void UpdateLayoutFromFractions();

  // The scene size W × H the layer converts with, from the screen's picture record.
  void SetSceneSize(const PictureMetrics& metrics);
  void SetSceneSize(std::uint32_t width, std::uint32_t height);
  std::int32_t SceneWidth() const { return sceneWidth_; }
  std::int32_t SceneHeight() const { return sceneHeight_; }

  // A point of the view area, (X0 + r1 × (X1 − X0), Y0 + r2 × (Y1 − Y0), 0),
  // r1 then r2 drawn from the process generator as rand() ÷ 32767.
  Vector3 RandomPointInView() const;

  MediaRectangle viewRect;
  float viewX0 = 0.0f;
  float viewX1 = 1.0f;
  float viewY0 = 0.0f;
  float viewY1 = 1.0f;
  Flag viewFlag;  // archived and copied; playback ignores it
  MediaParamT<std::uint32_t> speed;

  // The layer clock; 0 when the layer (or its copy) is made.
  float step = 0.0f;
  float scaledTime = 0.0f;
  float lastTime = 0.0f;

 protected:
  // Defaults, then the bindings of the four edges. No scene size is known
  // yet, so viewRect stays 0 until a layout update.
  DS_ViewObjCtrl();
  // Copies every archived value exactly (the fractions are not re-derived
  // from the copied pixels) and the scene size, and binds the copy's own
  // edges; the copy's clock starts at 0.
  DS_ViewObjCtrl(const DS_ViewObjCtrl& other);
  DS_ViewObjCtrl& operator=(const DS_ViewObjCtrl&) = delete;

 private:
  void BindViewRect();
  void OnLeftChanged(std::int32_t left);
  void OnRightChanged(std::int32_t right);
  void OnTopChanged(std::int32_t top);
  void OnBottomChanged(std::int32_t bottom);

  // Set while the layout update assigns the edges: the pixels follow the
  // fractions then, and must not turn back into (truncated) fractions.
  bool followingFractions_ = false;
  std::int32_t sceneWidth_ = 0;
  std::int32_t sceneHeight_ = 0;
  ControlHolder<DS_ViewObjCtrl> controls_;  // last: its bindings go before the parameters
};

}  // namespace tl

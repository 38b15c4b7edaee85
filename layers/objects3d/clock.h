#pragma once
// DS_ClockConstructor: analogue clocks whose hour and minute hands follow the
// computer's local time. A clock is a root frame (the dial) placed at the
// centre of placeRect and scaled to `size` pixels, with two hand frames. One
// flat plate mesh serves dial and hands: the plate lies in the xz plane, +z
// towards 12 o'clock; the root turns it to face the viewer.
//
// Draw items: 0 the dial (objectTexture on objectMesh), 1 the hands
// (handTexture on objectMesh); both transparent.
//
// placeRect's six values are left, right, top, bottom, centre x, centre y in
// scene pixels; a change of `size` or of the centre sets the four edges to
// centre ∓ size ÷ 2.
//
// Stored form (after its header; version 1): placeRect as six ReadInt,
// handTexture as a link, then the DS_3D_Obj_Ctrl level.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

#include "drawing/animation_base.h"
#include "layers/objects3d/obj3d_ctrl.h"
#include "params/media_rectangle.h"
#include "platform/math/matrix.h"

namespace tl {

// The local time now; none when it cannot be read.
std::optional<std::tm> SystemLocalTime();

class DS_ClockConstructor;

// Keeps a clock's dial at its place and size.
class AC_Static final : public DS_AnimationBase {
 public:
  explicit AC_Static(DS_ClockConstructor& layer);
  ~AC_Static() override;

  void Apply(DS_Frame& frame) override;

  DS_ClockConstructor* layer;
  Matrix scale = MatrixIdentity();
  Matrix placement = MatrixIdentity();

 private:
  void OnSizeChanged(std::uint32_t size);
  void OnCentreChanged();
  void PlaceEdges();

  ControlHolder<AC_Static> controls_;
};

// Turns a hand to the local time.
class AC_ClockArrow final : public DS_AnimationBase {
 public:
  AC_ClockArrow(const DS_ClockConstructor& owner, bool hour) : layer(&owner), isHour(hour) {}

  void Apply(DS_Frame& frame) override;

  // Degrees clockwise from 12 o'clock of the hour or minute hand at `time`.
  static float HandAngle(const std::tm& time, bool isHour);

  const DS_ClockConstructor* layer;
  Flag isHour;

 private:
  // The hand's own turn as last drawn (before its dial's matrix), for the
  // frames in which the time cannot be read.
  std::optional<Matrix> lastTurn_;
};

class DS_ClockConstructor final : public DS_3D_Obj_Ctrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_ClockConstructor";
  using LocalTimeSource = std::optional<std::tm> (*)();

  DS_ClockConstructor();
  DS_ClockConstructor(const DS_ClockConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void BuildDrawItems(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const override;
  void AssignFrames(std::span<const std::unique_ptr<DS_Frame>> instances,
                    std::vector<ObjectDrawItem>& items) const override;
  std::unique_ptr<DS_Frame> CreateInstance() override;
  std::int32_t OutlineStyle() const override { return 1; }
  std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override;
  void OnObjectTextureChanged(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const override;

  // The view quad over placeRect, and whether a scene point lies in it.
  void GetViewQuad(std::array<DX_V::PT, 4>& quad) const override;
  bool HitTest(float x, float y) const override;

  MediaRectangle placeRect;
  DS_ImageFileLink handTexture;
  // Where the hands read the time (not archived; copied with the layer).
  LocalTimeSource localTime = SystemLocalTime;
};

}  // namespace tl

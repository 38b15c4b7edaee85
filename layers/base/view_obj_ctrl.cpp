#include "layers/base/view_obj_ctrl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "params/bindings.h"
#include "platform/crt/rand.h"

namespace tl {

namespace {

// truncate(value) as a pixel value. Fractions come from the archive, so a NaN
// or a value far outside the picture must not reach an undefined conversion:
// NaN gives 0 and the rest saturates at the 32-bit range.
std::int32_t TruncateToPixel(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kTwoTo31 = 2147483648.0f;
  if (value >= kTwoTo31) return std::numeric_limits<std::int32_t>::max();
  if (value < -kTwoTo31) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// pixels ÷ size as the fraction of a bound edge. Before the layer knows its
// scene size the size is 0; the fraction then keeps its value instead of
// becoming NaN or infinite.
void SetFraction(float& fraction, std::int32_t pixels, std::int32_t size) {
  if (size <= 0) return;
  fraction = static_cast<float>(pixels) / static_cast<float>(size);
}

}  // namespace

DS_ViewObjCtrl::DS_ViewObjCtrl() {
  controls_.SetOwner(*this);
  speed.SetValue(kNormalSpeed);
  BindViewRect();
}

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      viewRect(other.viewRect),
      viewFlag(other.viewFlag),
      speed(other.speed),
      sceneWidth_(other.sceneWidth_),
      sceneHeight_(other.sceneHeight_) {
  controls_.SetOwner(*this);
  BindViewRect();
  // After binding: the bindings' first delivery converts the copied pixels with
  // the copied scene size, which need not be the size they were made for.
  viewX0 = other.viewX0;
  viewX1 = other.viewX1;
  viewY0 = other.viewY0;
  viewY1 = other.viewY1;
}

DS_ViewObjCtrl::~DS_ViewObjCtrl() = default;

void DS_ViewObjCtrl::BindViewRect() {
  BindValue(viewRect.left, &DS_ViewObjCtrl::OnLeftChanged, controls_);
  BindValue(viewRect.right, &DS_ViewObjCtrl::OnRightChanged, controls_);
  BindValue(viewRect.top, &DS_ViewObjCtrl::OnTopChanged, controls_);
  BindValue(viewRect.bottom, &DS_ViewObjCtrl::OnBottomChanged, controls_);
}

void DS_ViewObjCtrl::OnLeftChanged(std::int32_t left) {
  if (!followingFractions_) SetFraction(viewX0, left, SceneWidth());
}

void DS_ViewObjCtrl::OnRightChanged(std::int32_t right) {
  if (!followingFractions_) SetFraction(viewX1, right, SceneWidth());
}

void DS_ViewObjCtrl::OnTopChanged(std::int32_t top) {
  if (!followingFractions_) SetFraction(viewY0, top, SceneHeight());
}

void DS_ViewObjCtrl::OnBottomChanged(std::int32_t bottom) {
  if (!followingFractions_) SetFraction(viewY1, bottom, SceneHeight());
}

void DS_ViewObjCtrl::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  viewRect.ReadRaw(stream);
  stream.ReadFloat(viewX0);
  stream.ReadFloat(viewX1);
  stream.ReadFloat(viewY0);
  stream.ReadFloat(viewY1);
  stream.ReadBool(viewFlag);
  if (version >= 2) speed.ReadRaw(stream);
  DS_ABObj_Constructor::ReadLevel(stream);
}

void DS_ViewObjCtrl::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_ViewObjCtrl::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  viewRect.Write(stream);
  stream.WriteFloat(viewX0);
  stream.WriteFloat(viewX1);
  stream.WriteFloat(viewY0);
  stream.WriteFloat(viewY1);
  stream.WriteBool(viewFlag);
  speed.Write(stream);
  DS_ABObj_Constructor::WriteLevel(stream);
}

void DS_ViewObjCtrl::SetSceneSize(const PictureMetrics& metrics) {
  SetSceneSize(metrics.pictureWidth, metrics.pictureHeight);
}

void DS_ViewObjCtrl::SetSceneSize(std::uint32_t width, std::uint32_t height) {
  // The signed view of the picture size, as the layers compute with it.
  sceneWidth_ = static_cast<std::int32_t>(width);
  sceneHeight_ = static_cast<std::int32_t>(height);
}

void DS_ViewObjCtrl::AdvanceClock(float time) {
  const float distance = std::fabs(time - lastTime);
  step = std::min(distance, kMaxFrameStep) * static_cast<float>(speed.Value()) * kSpeedScale;
  scaledTime += step;
  lastTime = time;
}

void DS_ViewObjCtrl::GetViewQuad(std::array<DX_V::PT, 4>& quad) const {
  const auto width = static_cast<float>(SceneWidth());
  const auto height = static_cast<float>(SceneHeight());
  const float x0 = viewX0 * width;
  const float x1 = viewX1 * width;
  const float y0 = viewY0 * height;
  const float y1 = viewY1 * height;
  quad[0] = DX_V::PT{x0, y1, 1.0f, 0.0f, 1.0f};
  quad[1] = DX_V::PT{x0, y0, 1.0f, 0.0f, 0.0f};
  quad[2] = DX_V::PT{x1, y1, 1.0f, 1.0f, 1.0f};
  quad[3] = DX_V::PT{x1, y0, 1.0f, 1.0f, 0.0f};
}

bool DS_ViewObjCtrl::HitTest(float /*x*/, float /*y*/) const { return false; }

void DS_ViewObjCtrl::UpdateLayoutFromFractions() {
  const auto width = static_cast<float>(SceneWidth());
  const auto height = static_cast<float>(SceneHeight());
  followingFractions_ = true;
  viewRect.left.SetValue(TruncateToPixel(viewX0 * width));
  viewRect.right.SetValue(TruncateToPixel(viewX1 * width));
  viewRect.top.SetValue(TruncateToPixel(viewY0 * height));
  viewRect.bottom.SetValue(TruncateToPixel(viewY1 * height));
  followingFractions_ = false;
}

Vector3 DS_ViewObjCtrl::RandomPointInView() const {
  const auto width = static_cast<float>(SceneWidth());
  const auto height = static_cast<float>(SceneHeight());
  const float x0 = viewX0 * width;
  const float x1 = viewX1 * width;
  const float y0 = viewY0 * height;
  const float y1 = viewY1 * height;
  const float r1 = RandUnit();
  const float r2 = RandUnit();
  return Vector3{x0 + r1 * (x1 - x0), y0 + r2 * (y1 - y0), 0.0f};
}

}  // namespace tl

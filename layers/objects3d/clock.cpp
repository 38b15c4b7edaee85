/*
 * Makes the clock layer. Its constructor points the dial picture, hand picture and plate mesh at
 * stock resources. CreateInstance builds one dial frame with an hour-hand child and a minute-hand
 * child, each driven by its own controller. AC_Static ties the dial's scale and translation to
 * `size` and the centre, and rewrites placeRect's four edges whenever either changes.
 * AC_ClockArrow turns each hand from the layer's local-time source every frame. ReadItem and Write
 * share one field order: placeRect, handTexture, then the base level.
 */
#include "layers/objects3d/clock.h"

#include <algorithm>
#include <limits>

#include "archive/item.h"
#include "layers/base/place_rect.h"
#include "params/bindings.h"

namespace tl {

namespace {

constexpr char16_t kStockModule[] = u"shelfpack.dll";
constexpr std::int64_t kDialPicture = 71;
constexpr std::int64_t kHandPicture = 72;
constexpr std::int64_t kPlateMesh = 70;

// centre + offset as a pixel edge, saturating at the 32-bit range instead of
// wrapping round: a size from the archive may exceed any picture.
std::int32_t Edge(std::int32_t centre, std::int64_t offset) {
  // The sum is taken in 64 bits before clamping. For example, centre 2147483000 plus offset 1000
  // gives 2147484000, which clamps to 2147483647 instead of wrapping to a negative edge.
  const std::int64_t edge = std::int64_t{centre} + offset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(edge, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::optional<std::tm> SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Either failure, time() returning -1 or localtime_r returning null, yields no time, so the
  // hands keep their last turn.
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return std::nullopt;
  return local;
}

AC_Static::AC_Static(DS_ClockConstructor& owner) : layer(&owner) {
  controls_.SetOwner(*this);
  BindValue(layer->size, &AC_Static::OnSizeChanged, controls_);
  BindNotify(layer->placeRect.extraX, &AC_Static::OnCentreChanged, controls_);
  BindNotify(layer->placeRect.extraY, &AC_Static::OnCentreChanged, controls_);
  // Computes the edges and the placement from the current centre at once.
  OnCentreChanged();
}

AC_Static::~AC_Static() = default;

// The scale acts first, then the dial's own turn, and the move to the centre comes last. At size
// 400 with the dial's 0.01 local scale, the net factor is 4.
void AC_Static::Apply(DS_Frame& frame) { frame.worldMatrix = scale * frame.localMatrix * placement; }

void AC_Static::OnSizeChanged(std::uint32_t size) {
  PlaceEdges();
  const auto s = static_cast<float>(size);
  scale = MatrixScaling(s, s, s);
}

void AC_Static::OnCentreChanged() {
  PlaceEdges();
  placement = MatrixTranslation(static_cast<float>(layer->placeRect.extraX.Value()),
                                static_cast<float>(layer->placeRect.extraY.Value()), 0);
}

// Both change handlers call this, so the edges always use the current size and centre together.
void AC_Static::PlaceEdges() {
  MediaRectangle& rect = layer->placeRect;
  // Integer halving: a size of 401 gives half 200, so the edges span 400 pixels.
  const std::int64_t half = layer->size.Value() / 2;
  rect.left.SetValue(Edge(rect.extraX.Value(), -half));
  rect.right.SetValue(Edge(rect.extraX.Value(), half));
  rect.top.SetValue(Edge(rect.extraY.Value(), -half));
  rect.bottom.SetValue(Edge(rect.extraY.Value(), half));
}

float AC_ClockArrow::HandAngle(const std::tm& time, bool isHour) {
  const auto hour = static_cast<float>(time.tm_hour % 12);
  const auto minute = static_cast<float>(time.tm_min);
  const auto second = static_cast<float>(time.tm_sec);
  // Example at 15:30:00: hour (3 + 30/60) × 30 = 105°, minute (0/60 + 30) × 6 = 180°. Seconds move
  // the minute hand smoothly between whole minutes.
  return isHour ? (hour + minute / 60) * 30 : (second / 60 + minute) * 6;
}

void AC_ClockArrow::Apply(DS_Frame& frame) {
  // A null time source counts as no time.
  const std::optional<std::tm> now = layer->localTime ? layer->localTime() : std::nullopt;
  // The turn is about y, the plate's normal. It comes after the hand's offset, so the hand pivots
  // about the dial centre.
  if (now) lastTurn_ = frame.localMatrix * MatrixRotationY(DegreesToRadians(HandAngle(*now, isHour)));
  // Without the time the hand stays where it was drawn last. Its world matrix
  // already holds the dial's, which the frame update applies again, so the
  // turn is kept apart.
  frame.worldMatrix = lastTurn_.value_or(frame.localMatrix);
}

DS_ClockConstructor::DS_ClockConstructor() : handTexture(FileLinkKey{kStockModule, kHandPicture}) {
  objectTexture.StoreRaw(FileLinkKey{kStockModule, kDialPicture});
  objectMesh.StoreRaw(FileLinkKey{kStockModule, kPlateMesh});
  // Replaces the base class's default of 50, which its constructor set first.
  size.SetValue(400);
}

// Fields are read in exactly the order Write stores them. The version is not consulted.
void DS_ClockConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  placeRect.ReadRaw(stream);
  handTexture.ReadRaw(stream);
  DS_3D_Obj_Ctrl::ReadLevel(stream);
}

void DS_ClockConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  placeRect.Write(stream);
  handTexture.Write(stream);
  DS_3D_Obj_Ctrl::WriteLevel(stream);
}

void DS_ClockConstructor::BuildDrawItems(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const {
  // Item 0 is the dial and item 1 the hands, which is the layout AssignRootsAndChildren fills.
  items.resize(2);
  LoadDrawItem(screen, items[0], objectTexture.Value(), objectMesh.Value());
  LoadDrawItem(screen, items[1], handTexture.Value(), objectMesh.Value());
  items[0].transparent = true;
  items[1].transparent = true;
}

void DS_ClockConstructor::OnObjectTextureChanged(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const {
  // Only the dial item is reloaded; the hands keep handTexture.
  if (!items.empty()) LoadDrawItem(screen, items[0], objectTexture.Value(), objectMesh.Value());
}

void DS_ClockConstructor::AssignFrames(std::span<const std::unique_ptr<DS_Frame>> instances,
                                       std::vector<ObjectDrawItem>& items) const {
  AssignRootsAndChildren(instances, items);
}

std::unique_ptr<DS_Frame> DS_ClockConstructor::CreateInstance() {
  auto dial = std::make_unique<DS_Frame>();
  // Shrinks the plate and turns it 90° about x so it faces the viewer.
  dial->localMatrix = MatrixScaling(0.01f, 0.01f, 0.01f) * MatrixRotationX(kPi / 2);
  dial->animation = std::make_unique<AC_Static>(*this);
  // Hour hand first. Each is a narrow strip of the plate reaching from a
  // little behind the centre towards 12 o'clock, where its tip is.
  auto hour = std::make_unique<DS_Frame>();
  // The z scale and z offset set each hand's length and reach. The minute hand gets 0.38 and 13
  // against the hour hand's 0.3 and 10.
  hour->localMatrix = MatrixScaling(0.01f, 1.0f, 0.3f) * MatrixTranslation(0, 0, 10);
  hour->animation = std::make_unique<AC_ClockArrow>(*this, true);
  auto minute = std::make_unique<DS_Frame>();
  minute->localMatrix = MatrixScaling(0.01f, 1.0f, 0.38f) * MatrixTranslation(0, 0, 13);
  minute->animation = std::make_unique<AC_ClockArrow>(*this, false);
  // The hour hand is pushed first, so item 1 lists each clock's hour hand before its minute hand.
  dial->children.push_back(std::move(hour));
  dial->children.push_back(std::move(minute));
  return dial;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ClockConstructor::Clone() const {
  // The defaulted copy also copies localTime, so a clone reads the same time source.
  return std::make_unique<DS_ClockConstructor>(*this);
}

// placeRect's edges are kept current by PlaceEdges, so the quad and hit test follow size and
// centre.
void DS_ClockConstructor::GetViewQuad(std::array<DX_V::PT, 4>& quad) const { PlaceRectQuad(placeRect, quad); }

bool DS_ClockConstructor::HitTest(float x, float y) const { return PlaceRectHit(placeRect, x, y); }

}  // namespace tl

/*
 * Implements the shared base of the effect layers: its stored section, the run-time brush object,
 * and the common drawing step. CreateObject works on a clone, and LoadEffect fills that clone's
 * effect, mask, mask area and mask quad from the screen's store. On each frame, AdvanceEffect
 * moves the speed clock. Then a kind's RenderEffect sets its own parameters and ends in
 * DrawEffectQuad. The mask quad, with its cached placed size and area, belongs to the clone that
 * loaded it. PlaceMaskQuad rewrites its vertices only when the picture size or the area changes.
 */
#include "layers/effects/fx_constructor.h"

#include <array>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/picture_quad.h"
#include "drawing/screen_context.h"
#include "layers/effects/brush_obj.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultSpeed = 50;  // speed 1.0
constexpr float kSpeedScale = 0.02f;
constexpr std::uint32_t kDefaultZoom = 50;  // zoom 1.0
constexpr float kZoomScale = 0.02f;

}  // namespace

DS_FX_Constructor::DS_FX_Constructor(std::int64_t effectId)
    : effectLink(FileLinkKey{kStockModule, effectId}), maskId(NewGuid()) {
  // A derived value is the stored integer times 0.02, so each step of the stored value is 0.02 of
  // speed or zoom.
  speed.SetScaleAndOffset(kSpeedScale, 0.0f);
  speed.SetValue(kDefaultSpeed);
  zoom.SetScaleAndOffset(kZoomScale, 0.0f);
  zoom.SetValue(kDefaultZoom);
}

DS_FX_Constructor::~DS_FX_Constructor() = default;

// The read order must match WriteLevel field for field. A version 1 item has no zoom, so the layer
// keeps the zoom it already had: 50, or 1.0, for a newly made layer.
void DS_FX_Constructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  speed.ReadAndSet(stream);
  usesBackground.ReadRaw(stream);
  maskId = ReadGuid(stream);
  stream.ReadString(maskName);
  stream.ReadBool(maskFlag);
  effectLink.ReadRaw(stream);
  if (version > 1) zoom.ReadAndSet(stream);
  DS_ABObj_Constructor::ReadLevel(stream);
}

// Only the header's version is used. Its class name is not checked here.
void DS_FX_Constructor::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

// Writes always use kVersion 2, so zoom is always written. A file written here is read back
// through the version > 1 branch.
void DS_FX_Constructor::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  speed.Write(stream);
  usesBackground.Write(stream);
  WriteGuid(stream, maskId);
  stream.WriteString(maskName);
  stream.WriteBool(maskFlag);
  effectLink.Write(stream);
  zoom.Write(stream);
  DS_ABObj_Constructor::WriteLevel(stream);
}

// The clone takes all the run-time state, so the const layer itself never holds an effect or a
// mask.
std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateObject(ScreenContext& screen) const {
  std::unique_ptr<DS_FX_Constructor> copy = Clone();
  std::shared_ptr<gpu::Texture> maskTexture;
  // Without a store, the mask stays null. LoadEffect then leaves maskArea empty, and the whole
  // quad is drawn.
  if (screen.store != nullptr) maskTexture = screen.store->GetGuidTexture(copy->maskId).texture;
  copy->LoadEffect(screen, std::move(maskTexture));
  return std::make_unique<DS_BrushObj>(std::move(copy));
}

// A new key stops the duplicate from finding the original's mask picture in the store.
void DS_FX_Constructor::MakeUnique() {
  maskId = NewGuid();
  mask.reset();
  maskName.clear();
  maskFlag = true;
}

void DS_FX_Constructor::LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) {
  // A null effect makes every kind's RenderEffect return before drawing.
  effect = screen.store != nullptr ? screen.store->GetEffect(effectLink.Value()) : nullptr;
  SetMask(std::move(maskTexture));
  // nullopt, from no mask or from unreadable texels, makes DrawEffectQuad fall back to the full
  // background quad.
  maskArea = mask ? OpaqueArea(*mask) : std::nullopt;
  maskQuad_ = std::make_shared<DS_SimpleMesh<DX_V::PT>>();
  maskQuad_->primitiveType = gpu::PrimitiveType::TriangleStrip;
  maskQuad_->primitiveCount = 2;
  // If the buffer fails, maskQuad_ is null, so PlaceMaskQuad returns false and the full quad is
  // drawn instead.
  if (!maskQuad_->CreateVertexBuffer(screen.device, PictureQuad::kVertices)) maskQuad_.reset();
  // A zero size never matches a real picture, whose size DrawEffectQuad checks is positive. So the
  // first PlaceMaskQuad always writes the vertices.
  placedWidth_ = placedHeight_ = 0.0f;
}

bool DS_FX_Constructor::PlaceMaskQuad(float width, float height, const MaskArea& area) {
  if (!maskQuad_) return false;
  // Exact float comparison: the cache hits only for identical values, and the vertices are
  // unchanged since then.
  const bool placed = placedWidth_ == width && placedHeight_ == height && placedArea_.u0 == area.u0 &&
                      placedArea_.v0 == area.v0 && placedArea_.u1 == area.u1 && placedArea_.v1 == area.v1;
  if (placed) return true;
  const std::span<DX_V::PT> vertices = maskQuad_->LockVertices();
  // False sends the caller to the full background quad.
  if (vertices.size() < PictureQuad::kVertices) return false;
  // The picture quad's corner order, over the area only, with the texture
  // coordinates the whole quad has there.
  for (std::size_t i = 0; i < PictureQuad::kVertices; ++i) {
    const float u = PictureQuad::kCornerU[i] == 0 ? area.u0 : area.u1;
    const float v = PictureQuad::kCornerV[i] == 0 ? area.v0 : area.v1;
    // Position is the texture coordinate times the picture size, so the part of the quad samples
    // the same texels as the whole quad. Example: u0 0.25 on width 800 gives x 200 and u 0.25.
    vertices[i] = DX_V::PT{u * width, v * height, 0.0f, u, v};
  }
  maskQuad_->UnlockVertices();
  placedArea_ = area;
  placedWidth_ = width;
  placedHeight_ = height;
  return true;
}

void DS_FX_Constructor::AdvanceEffect(float time) { speed.Advance(time); }

void DS_FX_Constructor::DrawEffectQuad(ScreenContext& screen, DS_ABRender& scene) {
  // 1. and 2.
  const auto width = static_cast<float>(scene.PictureWidth());
  const auto height = static_cast<float>(scene.PictureHeight());
  // No picture yet: nothing to draw over.
  if (width <= 0.0f || height <= 0.0f) return;
  // Example: an 800 × 600 picture gives an aspect of 1.333.
  const float aspect = width / height;
  // A zoom of 0 would divide by zero: it counts as the smallest zoom a value gives.
  const float z = zoom.Value() == 0 ? kZoomScale : zoom.Derived();
  // 3. to 6.
  effect->SetTechnique(ReadsBackground() ? "MainFX" : "Main");
  // Example: at 800 × 600 with zoom 50 (z 1.0), Scale is {1.333, 1}. At zoom 100 (z 2.0), it is
  // {0.667, 0.5}.
  const std::array<float, 2> scale{aspect / z, 1.0f / z};
  effect->SetFloatArray("Scale", scale);
  effect->SetTexture("Mask", mask);
  effect->SetTexture("Background", scene.SceneSoFar());
  // 7. Drawn over the picture, an effect changes nothing outside its mask's
  // area, so only that part of the quad is drawn (none for a clear mask).
  if (!ReadsBackground() && maskArea) {
    // The area is widened by how far the kind moves it, for example a move effect's distance.
    const MaskArea area = maskArea->Grown(MaskReach());
    // An empty area returns without drawing anything.
    if (area.IsEmpty()) return;
    if (PlaceMaskQuad(width, height, area)) {
      scene.DrawQuadWithEffect(screen, *maskQuad_, *effect);
      return;
    }
  }
  scene.DrawQuadWithEffect(screen, scene.BackgroundQuad(), *effect);
}

// The cast holds because this constructor only accepts a DS_FX_Constructor, which DS_ABObj then
// keeps as Layer().
DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> layerCopy)
    : DS_ABObj(std::move(layerCopy)), effectLayer_(static_cast<DS_FX_Constructor*>(&Layer())) {}

bool DS_BrushObj::UsesBackground() const {
  // All three must hold: the stored flag, a loaded effect, and a "MainFX" technique in that
  // effect.
  return effectLayer_->ReadsBackground() && effectLayer_->effect && effectLayer_->effect->HasTechnique("MainFX");
}

}  // namespace tl

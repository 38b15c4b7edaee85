/*
 * Base of the 3D object layers and their run-time object. DS_3D_Obj_Ctrl holds the copy count,
 * size, object picture and mesh, and archives them after the concrete class's fields. CreateObject
 * wraps a clone in DS_3DObjArray. The array sets the scene size and builds draw items on its copy,
 * binds count and objectTexture, then on each Advance runs the layer clock and updates every
 * copy's frames. The items' frame lists point into the copies in instances_, so they are rebuilt
 * after every count change.
 */
#include "layers/objects3d/obj3d_ctrl.h"

#include <algorithm>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/screen_context.h"
#include "drawing/vertex_formats.h"
#include "params/bindings.h"

namespace tl {

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl() {
  // These are defaults only; concrete constructors may replace them afterwards.
  count.SetValue(1);
  size.SetValue(50);
}

DS_3D_Obj_Ctrl::~DS_3D_Obj_Ctrl() = default;

void DS_3D_Obj_Ctrl::ReadLevel(DS_IOF_Virtual& stream) {
  ReadItemHeader(stream);  // one version so far
  count.ReadRaw(stream);
  size.ReadRaw(stream);
  objectTexture.ReadRaw(stream);
  objectMesh.ReadRaw(stream);
  DS_ViewObjCtrl::ReadLevel(stream);
}

void DS_3D_Obj_Ctrl::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  count.Write(stream);
  size.Write(stream);
  objectTexture.Write(stream);
  objectMesh.Write(stream);
  DS_ViewObjCtrl::WriteLevel(stream);
}

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject(ScreenContext& screen) const {
  // The run-time object gets its own copy of the layer.
  return std::make_unique<DS_3DObjArray>(Clone(), screen);
}

void DS_3D_Obj_Ctrl::AssignFrames(std::span<const std::unique_ptr<DS_Frame>> /*instances*/,
                                  std::vector<ObjectDrawItem>& /*items*/) const {}

void DS_3D_Obj_Ctrl::LoadDrawItem(ScreenContext& screen, ObjectDrawItem& item, const FileLinkKey& picture,
                                  const FileLinkKey& mesh) {
  // The item is cleared first, so a missing store or resource leaves it empty rather than holding
  // a stale picture or mesh.
  item.texture.reset();
  item.mesh = MeshData{};
  if (screen.store == nullptr) return;
  const TextureSet& set = screen.store->GetTextureSet(picture);
  // Only the picture's first frame is used; an empty set leaves the texture null.
  if (!set.textures.empty()) item.texture = set.textures.front().texture;
  item.mesh = screen.store->GetMesh(mesh, sizeof(DX_V::PNT));
}

void AssignRootsAndChildren(std::span<const std::unique_ptr<DS_Frame>> instances, std::vector<ObjectDrawItem>& items) {
  if (items.size() < 2) return;
  // Both lists are rebuilt from scratch, so frames of removed copies do not linger. Example: two
  // clocks give item 0 two roots and item 1 four hands, in the order clock 1 hour, clock 1 minute,
  // clock 2 hour, clock 2 minute.
  items[0].placedFrames.clear();
  items[1].placedFrames.clear();
  for (const std::unique_ptr<DS_Frame>& root : instances) {
    for (const std::unique_ptr<DS_Frame>& child : root->children) items[1].placedFrames.push_back(child.get());
    items[0].placedFrames.push_back(root.get());
  }
}

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> layerCopy, ScreenContext& screen)
    : DS_ABObj(std::move(layerCopy)), props_(static_cast<DS_3D_Obj_Ctrl*>(layer.get())), screen_(&screen) {
  // The scene size is set before the items are built.
  props_->SetSceneSize(screen.metrics);
  props_->BuildDrawItems(screen, items_);
  controls_.SetOwner(*this);
  BindValue(props_->count, &DS_3DObjArray::SetInstanceCount, controls_);
  BindNotify(props_->objectTexture, &DS_3DObjArray::OnObjectTextureChanged, controls_);
}

DS_3DObjArray::~DS_3DObjArray() = default;

void DS_3DObjArray::Render(ScreenContext& screen, DS_ABRender& scene) {
  for (ObjectDrawItem& item : items_) scene.Draw3DObject(screen, item);
}

void DS_3DObjArray::Advance(ScreenContext& screen, float time) {
  props_->SetSceneSize(screen.metrics);
  props_->AdvanceClock(time);
  // Roots are updated with no parent.
  for (const std::unique_ptr<DS_Frame>& copy : instances_) copy->Update(nullptr);
}

bool DS_3DObjArray::HitTest(Point point) {
  return props_->HitTest(static_cast<float>(point.x), static_cast<float>(point.y));
}

void DS_3DObjArray::SetInstanceCount(std::uint32_t n) {
  // A count from the archive is clamped; 10000 becomes 4096.
  const std::size_t wanted = std::min(n, DS_3D_Obj_Ctrl::kMaxCopies);
  while (instances_.size() < wanted) instances_.push_back(props_->CreateInstance());
  if (instances_.size() > wanted) {
    // Removal starts at the front, so the oldest copies go. Example: going from 5 to 3 drops the
    // first two.
    instances_.erase(instances_.begin(), instances_.begin() + static_cast<std::ptrdiff_t>(instances_.size() - wanted));
  }
  // The frame pointers changed, so the items are sorted again.
  props_->AssignFrames(instances_, items_);
}

// Uses the screen saved at construction, which must outlive this object.
void DS_3DObjArray::OnObjectTextureChanged() { props_->OnObjectTextureChanged(*screen_, items_); }

}  // namespace tl

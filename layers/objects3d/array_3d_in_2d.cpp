/*
 * Reads and writes the falling-copies layer, and builds its run-time object. CreateObject gives
 * the object its own copy of the layer. The object loads the mesh and picture and makes up to
 * kMaxCopies child frames, each moved by a DS_LeafFallAnim built from the layer's fall settings
 * and clock_. Advance refreshes the clock and scene size, then updates every child from the root's
 * world matrix. Render draws the whole array in one call.
 */
#include "layers/objects3d/array_3d_in_2d.h"

#include <algorithm>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/screen_context.h"
#include "drawing/vertex_formats.h"

namespace tl {

void DS_3D_in_2D_array_Constructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  stream.ReadString(name);
  count.ReadRaw(stream);
  stream.ReadFileRecord(meshFile);
  stream.ReadFileRecord(textureFile);
  fallSettings.leafSize.ReadRaw(stream);
  fallSettings.fallSpeed.ReadRaw(stream);
  fallSettings.wobble.ReadRaw(stream);
  fallSettings.wobbleChanges.ReadRaw(stream);
  fallSettings.spin.ReadRaw(stream);
  // The fall direction is stored as a plain Int and goes through SetFallDirection, not ReadRaw.
  std::int32_t direction = 0;
  stream.ReadInt(direction);
  fallSettings.SetFallDirection(direction);
  DS_ABObj_Constructor::ReadLevel(stream);
}

void DS_3D_in_2D_array_Constructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  stream.WriteString(name);
  count.Write(stream);
  stream.WriteFileRecord(meshFile);
  stream.WriteFileRecord(textureFile);
  fallSettings.leafSize.Write(stream);
  fallSettings.fallSpeed.Write(stream);
  fallSettings.wobble.Write(stream);
  fallSettings.wobbleChanges.Write(stream);
  fallSettings.spin.Write(stream);
  stream.WriteInt(fallSettings.FallDirection());
  DS_ABObj_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateObject(ScreenContext& screen) const {
  // The object owns a copy of this layer, so later edits to this constructor do not reach it.
  return std::make_unique<DS_3D_in_2D_array>(std::make_unique<DS_3D_in_2D_array_Constructor>(*this), screen);
}

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> layerCopy, ScreenContext& screen)
    : DS_ABObj(std::move(layerCopy)), props_(static_cast<DS_3D_in_2D_array_Constructor*>(layer.get())) {
  clock_.width = static_cast<float>(screen.metrics.pictureWidth);
  clock_.height = static_cast<float>(screen.metrics.pictureHeight);
  // 1. and 2.
  if (screen.store != nullptr) {
    meshes_.texture = screen.store->TextureFromRecord(props_->textureFile).texture;
    meshes_.mesh = screen.store->MeshFromRecord(props_->meshFile, sizeof(DX_V::PNT));
  }
  meshes_.frame.boundRadius = meshes_.mesh.radius;
  meshes_.frame.boundCentre = meshes_.mesh.centre;
  // 3. Each copy turns about the mesh's centre.
  const std::uint32_t copies = std::min(props_->count.Value(), DS_3D_in_2D_array_Constructor::kMaxCopies);
  meshes_.frame.children.reserve(copies);
  for (std::uint32_t i = 0; i < copies; ++i) {
    auto copy = std::make_unique<DS_Frame>();
    copy->boundRadius = meshes_.mesh.radius;
    copy->boundCentre = meshes_.mesh.centre;
    // Moving the mesh's centre to the origin makes each copy's animation turn it about that
    // centre.
    copy->localMatrix = MatrixTranslation(-meshes_.mesh.centre.x, -meshes_.mesh.centre.y, -meshes_.mesh.centre.z);
    copy->animation = std::make_unique<DS_LeafFallAnim>(props_->fallSettings, clock_);
    meshes_.frame.children.push_back(std::move(copy));
  }
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() = default;

void DS_3D_in_2D_array::Render(ScreenContext& screen, DS_ABRender& scene) { scene.DrawMeshArray(screen, meshes_); }

void DS_3D_in_2D_array::Advance(ScreenContext& screen, float time) {
  // The picture size is read again every frame, so the paths follow a change of scene size.
  clock_.time = time;
  clock_.width = static_cast<float>(screen.metrics.pictureWidth);
  clock_.height = static_cast<float>(screen.metrics.pictureHeight);
  // The root's world matrix is refreshed before the children, which take it as their parent.
  meshes_.frame.worldMatrix = meshes_.frame.localMatrix;
  for (const std::unique_ptr<DS_Frame>& copy : meshes_.frame.children) copy->Update(&meshes_.frame.worldMatrix);
}

}  // namespace tl

#pragma once
// What the 3D layers hand the scene to draw: meshes of position + normal +
// texture vertices (DX_V::PNT), drawn as triangle lists at the world
// matrices of frames. The scene draws all of an item's or an array's copies
// as one batch (drawing/mesh_batch.h) that the item keeps from frame to frame.

#include <memory>
#include <vector>

#include "document/doc_res_types.h"
#include "drawing/ds_frame.h"
#include "drawing/mesh_batch.h"

namespace tl {

// One mesh-and-picture pair of a 3D object layer, drawn once at every frame
// placed on it. Opaque items show one side of each face (the one the frame's
// culling keeps); transparent ones are blended and drawn twice, the second
// time with the opposite culling, so both sides show.
struct ObjectDrawItem {
  MeshData mesh;                          // no geometry: the item draws nothing
  std::shared_ptr<gpu::Texture> texture;  // none: drawn untextured
  bool transparent = false;
  std::vector<DS_Frame*> placedFrames;  // not owned: the frames of the layer's copies
  MeshBatch batch;
};

// Copies of one mesh, one per child of `frame`, each drawn on both sides.
struct MeshArray {
  MeshData mesh;
  std::shared_ptr<gpu::Texture> texture;
  DS_Frame frame;
  MeshBatch batch;
};

}  // namespace tl

#pragma once
// DS_ABRender: what a scene offers the run-time objects of its layers. An
// object draws itself by calling the operation for its kind of geometry with
// its geometry, so that every render-state choice stays in the scene. All
// geometry is in picture pixels; the scene maps it to the screen it is given,
// the one whose frame is being drawn.

#include <cstdint>
#include <memory>

#include "archive/item.h"
#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"

namespace tl {

namespace gpu {
class Effect;
class Texture;
}  // namespace gpu

class TargetPair;
struct MeshArray;
struct ObjectDrawItem;
struct PictureQuad;
struct ScreenContext;
struct SpriteBatch;

class DS_ABRender : public DS_IOF_Item {
 public:
  // Lays the scene out for drawing into `target` (its size) with `position`;
  // PopTarget returns to the size before. Pushes nest.
  virtual void PushTarget(ScreenContext& screen, TargetPair& target, std::int32_t position) = 0;
  virtual void PopTarget(ScreenContext& screen) = 0;

  // Draw a geometry through every pass of `effect`; the caller has chosen the
  // technique and set the parameters.
  virtual void DrawIndexedWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PT>& geometry,
                                     gpu::Effect& effect) = 0;
  virtual void DrawQuadWithEffect(ScreenContext& screen, DS_SimpleMesh<DX_V::PT>& geometry, gpu::Effect& effect) = 0;
  virtual void DrawSpritesWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PCT>& geometry,
                                     gpu::Effect& effect) = 0;
  // A particle layer's sprites with their picture (and overlay picture).
  virtual void DrawSpriteArray(ScreenContext& screen, const SpriteBatch& sprites) = 0;

  // A 3D object layer's mesh at each of its placed frames.
  virtual void Draw3DObject(ScreenContext& screen, ObjectDrawItem& item) = 0;
  // A 3D-in-2D array's mesh at each of its copies.
  virtual void DrawMeshArray(ScreenContext& screen, MeshArray& meshes) = 0;

  // The picture drawn below the object being drawn (it changes during the
  // layer pass), and the background quad over exactly the picture's area.
  virtual const std::shared_ptr<gpu::Texture>& SceneSoFar() const = 0;
  virtual PictureQuad& BackgroundQuad() = 0;
  // The picture's size in pixels (0 before the picture is loaded).
  virtual std::uint32_t PictureWidth() const = 0;
  virtual std::uint32_t PictureHeight() const = 0;

 protected:
  DS_ABRender() = default;
  DS_ABRender(const DS_ABRender&) = default;
  DS_ABRender& operator=(const DS_ABRender&) = default;
};

}  // namespace tl

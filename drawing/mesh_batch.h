#pragma once
// MeshBatch: many copies of one mesh drawn in a few draws. Each copy's
// vertices are moved by its world matrix on the processor into one dynamic
// vertex buffer, and its triangles are sorted by the way they face on the
// screen into one dynamic index buffer, in exactly the order in which one
// draw per copy and culling would have drawn them. A software rasterizer
// pays for every draw and every change of the culling; a batch pays for a
// few draws a frame.
//
//   batch.Begin(geometry);
//   for (each copy) batch.AddBothSides(world);        // or AddOneSide
//   batch.Draw(device, view);                          // culling none
//
// The screen is y-down and the scene's view keeps the sense of x and y (it
// only scales by positive factors and moves), so a triangle's facing is the
// sign of its corners' turn in picture pixels. Normals are left as the mesh
// has them: the copies are drawn unlit.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"
#include "platform/math/matrix.h"
#include "platform/mesh/mesh_geometry.h"

namespace tl {

class ScreenView;

class MeshBatch {
 public:
  // The most vertices and indices one frame's batch holds; copies beyond
  // them are not drawn (a few thousand copies of a small mesh take a
  // fraction of this).
  static constexpr std::size_t kMaxVertices = std::size_t{1} << 20;
  static constexpr std::size_t kMaxIndices = std::size_t{3} << 20;

  // Starts a frame's batch of copies of `geometry`.
  void Begin(const MeshGeometry& geometry);
  // A copy drawn on both sides, as two draws would with culling of
  // counter-clockwise faces, then of clockwise faces.
  void AddBothSides(const Matrix& world);
  // A copy drawn on the side that culling of counter-clockwise faces (or,
  // with `cullCounterClockwise` clear, of clockwise faces) keeps; with
  // `otherSideLater` its other side follows after every copy's first side,
  // as a second pass over all copies with the opposite culling would.
  void AddOneSide(const Matrix& world, bool cullCounterClockwise, bool otherSideLater);
  // Uploads and draws the batch: world = identity through `view`, no
  // culling, the current texture and states. Returns the draws made.
  int Draw(gpu::Device& device, const ScreenView& view);

  std::size_t VertexCount() const { return vertexCount_; }

 private:
  struct Run {
    std::uint32_t baseVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex[2] = {0, 0};  // of the scratch lists
    std::uint32_t indexCount[2] = {0, 0};
  };
  // Moves the copy's vertices into place; false when the batch is full.
  bool AddVertices(const Matrix& world);
  // How each face of the copy just added turns on the screen: +1
  // clockwise, -1 counter-clockwise, 0 no area.
  void MeasureTurns();
  // Appends the faces of the copy just added that turn clockwise
  // (`clockwise`) or counter-clockwise to pass `pass`.
  void AddFaces(bool clockwise, int pass);

  const MeshGeometry* geometry_ = nullptr;
  std::vector<MeshVertex> vertices_;  // in picture pixels
  std::vector<std::uint16_t> indices_[2];
  std::vector<Run> runs_;
  std::vector<std::int8_t> turns_;  // of the copy just added, one a face
  std::size_t vertexCount_ = 0;
  std::uint32_t copyBase_ = 0;  // the copy's first vertex in its run
  std::shared_ptr<gpu::VertexBuffer> vertexBuffer_;
  std::shared_ptr<gpu::IndexBuffer> indexBuffer_;
};

}  // namespace tl

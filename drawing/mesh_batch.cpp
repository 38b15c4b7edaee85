/*
 * Begin resets the batch; each Add places a copy's vertices, measures its faces' turns and files
 * them into pass 0 or pass 1 index lists. Indices are relative to runs, so each run stays within
 * 16-bit reach. Draw uploads both lists back to back and makes one draw per run per pass, all of
 * pass 0 first. MeasureTurns and AddFaces act on the copy just added, so they follow a successful
 * AddVertices.
 */
#include "drawing/mesh_batch.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "drawing/screen_view.h"
#include "drawing/vertex_formats.h"

namespace tl {

namespace {

// 16-bit indices name at most this many vertices of one run.
constexpr std::size_t kRunVertices = 65536;

// A buffer size of at least `bytes`, doubling, so that a growing batch
// makes few new buffers.
std::size_t Capacity(std::size_t bytes) { return std::bit_ceil(std::max<std::size_t>(bytes, 4096)); }

}  // namespace

void MeshBatch::Begin(const MeshGeometry& geometry) {
  geometry_ = &geometry;
  vertices_.clear();
  indices_[0].clear();
  indices_[1].clear();
  runs_.clear();
  vertexCount_ = 0;
}

bool MeshBatch::AddVertices(const Matrix& world) {
  if (geometry_ == nullptr) return false;
  const std::size_t n = geometry_->vertices.size();
  const std::size_t faceIndices = geometry_->indices.size();
  // A copy over 65536 vertices cannot be indexed at all, and one past the batch limits is dropped
  // whole.
  if (n == 0 || n > kRunVertices || vertexCount_ + n > kMaxVertices ||
      indices_[0].size() + indices_[1].size() + faceIndices > kMaxIndices) {
    return false;
  }
  // A run holding 65000 vertices cannot take a copy of 1000, so that copy starts a new run at the
  // batch's total vertex count.
  if (runs_.empty() || runs_.back().vertexCount + n > kRunVertices) {
    Run run;
    run.baseVertex = static_cast<std::uint32_t>(vertexCount_);
    run.firstIndex[0] = static_cast<std::uint32_t>(indices_[0].size());
    run.firstIndex[1] = static_cast<std::uint32_t>(indices_[1].size());
    runs_.push_back(run);
  }
  Run& run = runs_.back();
  // AddFaces adds this to the mesh's indices, so they count from the run's first vertex.
  copyBase_ = run.vertexCount;
  const auto& m = world.m;
  const std::size_t first = vertices_.size();
  vertices_.resize(first + n);
  MeshVertex* placed = vertices_.data() + first;
  // Points are row vectors times the matrix, translation from row 3; w is ignored, and normals and
  // texture coordinates are copied unchanged.
  for (const MeshVertex& v : geometry_->vertices) {
    *placed = v;
    placed->x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
    placed->y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1];
    placed->z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2];
    ++placed;
  }
  run.vertexCount += static_cast<std::uint32_t>(n);
  vertexCount_ += n;
  return true;
}

void MeshBatch::MeasureTurns() {
  const Run& run = runs_.back();
  const MeshVertex* copy = vertices_.data() + run.baseVertex + copyBase_;
  const std::vector<std::uint16_t>& faces = geometry_->indices;
  turns_.resize(faces.size() / 3);
  for (std::size_t f = 0; f < turns_.size(); ++f) {
    const MeshVertex& a = copy[faces[3 * f]];
    const MeshVertex& b = copy[faces[3 * f + 1]];
    const MeshVertex& c = copy[faces[3 * f + 2]];
    // On the y-down screen a positive turn is clockwise.
    const float turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    turns_[f] = static_cast<std::int8_t>(turn > 0 ? 1 : (turn < 0 ? -1 : 0));
  }
}

void MeshBatch::AddFaces(bool clockwise, int pass) {
  Run& run = runs_.back();
  std::vector<std::uint16_t>& out = indices_[pass];
  const std::vector<std::uint16_t>& faces = geometry_->indices;
  // A face of no area shows no pixel either way and is left out.
  const std::int8_t wanted = clockwise ? 1 : -1;
  for (std::size_t f = 0; f < turns_.size(); ++f) {
    if (turns_[f] != wanted) continue;
    // The run check keeps copyBase_ plus a face index below 65536.
    for (std::size_t k = 0; k < 3; ++k) out.push_back(static_cast<std::uint16_t>(copyBase_ + faces[3 * f + k]));
    run.indexCount[pass] += 3;
  }
}

void MeshBatch::AddBothSides(const Matrix& world) {
  if (!AddVertices(world)) return;
  MeasureTurns();
  // Clockwise faces first, then counter-clockwise, both in pass 0, as culling of counter-clockwise
  // and then clockwise faces would draw them.
  AddFaces(true, 0);
  AddFaces(false, 0);
}

void MeshBatch::AddOneSide(const Matrix& world, bool cullCounterClockwise, bool otherSideLater) {
  if (!AddVertices(world)) return;
  MeasureTurns();
  // Culling of counter-clockwise faces keeps the clockwise ones, so the flag also says which side
  // is kept.
  AddFaces(cullCounterClockwise, 0);
  // Pass 1 is drawn after every copy's pass 0.
  if (otherSideLater) AddFaces(!cullCounterClockwise, 1);
}

int MeshBatch::Draw(gpu::Device& device, const ScreenView& view) {
  const std::size_t indexTotal = indices_[0].size() + indices_[1].size();
  if (vertexCount_ == 0 || indexTotal == 0) return 0;
  const std::size_t vertexBytes = vertexCount_ * sizeof(DX_V::PNT);
  // Buffers only grow and are kept from frame to frame; 5000 bytes gives a buffer of 8192.
  if (!vertexBuffer_ || vertexBuffer_->Size() < vertexBytes) {
    vertexBuffer_ = device.CreateVertexBuffer(Capacity(vertexBytes), gpu::Usage::Dynamic);
  }
  const std::size_t indexBytes = indexTotal * sizeof(std::uint16_t);
  if (!indexBuffer_ || indexBuffer_->Size() < indexBytes) {
    indexBuffer_ = device.CreateIndexBuffer(Capacity(indexBytes), gpu::Usage::Dynamic);
  }
  if (!vertexBuffer_ || !indexBuffer_) return 0;
  static_assert(sizeof(MeshVertex) == sizeof(DX_V::PNT));
  const std::span<std::byte> vertexBytesOut = vertexBuffer_->Lock();
  if (vertexBytesOut.size() < vertexBytes) return 0;
  std::memcpy(vertexBytesOut.data(), vertices_.data(), vertexBytes);
  vertexBuffer_->Unlock();
  const std::span<std::uint16_t> indicesOut = indexBuffer_->Lock();
  if (indicesOut.size() < indexTotal) return 0;
  std::copy(indices_[0].begin(), indices_[0].end(), indicesOut.begin());
  // Pass 1 follows pass 0 in the buffer; passStart below makes up the offset.
  std::copy(indices_[1].begin(), indices_[1].end(),
            indicesOut.begin() + static_cast<std::ptrdiff_t>(indices_[0].size()));
  indexBuffer_->Unlock();

  // The vertices are already in picture pixels.
  view.SetWorld(&device, MatrixIdentity());
  device.SetFVF(DX_V::PNT::kFvf);
  device.SetStreamSource(vertexBuffer_, 0, sizeof(DX_V::PNT));
  device.SetIndices(indexBuffer_);
  int draws = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t passStart = pass == 0 ? 0 : static_cast<std::uint32_t>(indices_[0].size());
    for (const Run& run : runs_) {
      if (run.indexCount[pass] == 0) continue;
      // baseVertex lets each run's 16-bit indices reach its vertices; each draw takes a run's pass
      // indices as indexCount ÷ 3 triangles.
      device.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, static_cast<std::int32_t>(run.baseVertex), 0,
                                  run.vertexCount, passStart + run.firstIndex[pass], run.indexCount[pass] / 3);
      ++draws;
    }
  }
  return draws;
}

}  // namespace tl

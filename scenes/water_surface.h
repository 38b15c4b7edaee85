#pragma once
// WaterSurface: the water of the water-ring scene, a height field on a grid
// of columns × rows points over SW × SH world units (SH = 30, SW = 30 ÷ the
// picture's aspect). Drops push the velocities down around a random inner
// point; each step averages every inner point towards its neighbours (the
// border stays still) and removes the mean, so rings spread, reflect at the
// edges and die away with the damping. The mesh it writes is lit and
// refracting: each vertex's texture coordinates follow the view ray, bent at
// the surface, down to a curved bottom, so the picture bends under the rings.
//
//   surface.SizeGrid(aspect, rowFactor, columnFactor);  // flat, new grid
//   surface.AddDrop();
//   surface.Step(); ...                                  // four a frame
//   surface.WriteMesh(vertices, eye);
//
// Settings that would break the simulation are held within bounds: a grid of
// at least 4 × 4 points (a drop needs an inner point) and at most 65,536
// (16-bit indices), a damping below 1, and table indices within the table.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "drawing/vertex_formats.h"
#include "platform/math/types.h"

namespace tl {

// What the surface bends a view ray by, for the cosine c = i ÷ 256 between
// surface normal and view ray: the refracted ray is scale × (V + bend × N)
// (Snell's law for water, index 1.333), and colour is black with an alpha
// that grows as the view grazes the surface.
struct RefractionEntry {
  float bend = 0;
  float scale = 0;
  std::uint32_t color = 0;
};
using RefractionTable = std::array<RefractionEntry, 256>;
// The table, made on first use (the values never change).
const RefractionTable& WaterRefraction();

class WaterSurface {
 public:
  static constexpr std::uint32_t kMinPoints = 4;
  static constexpr std::uint32_t kMaxPoints = 65536;
  // The most damping a calm setting gives: the waves must still die away.
  static constexpr float kMaxDamping = 0.9999f;

  struct Cell {
    float height = 0;
    float velocity = 0;
  };

  // The damping of a calmness setting: 0.9 to 0.99 below 50, then up
  // towards kMaxDamping at 105 and above.
  static float DampingOf(std::uint32_t calmness);

  // A flat surface on a new grid for a picture of `aspect` (height ÷ width)
  // and the spiral strip that draws it.
  void SizeGrid(float aspect, float rowFactor, float columnFactor);
  // One drop at a random inner point (two draws of the process generator).
  void AddDrop();
  // One pass of the simulation.
  void Step();
  // The mesh for an eye at `eye`: `vertices` holds at least VertexCount().
  void WriteMesh(std::span<DX_V::PNCT> vertices, const Vector3& eye) const;

  std::uint32_t Columns() const { return columns_; }
  std::uint32_t Rows() const { return rows_; }
  std::uint32_t VertexCount() const { return columns_ * rows_; }
  std::uint32_t IndexCount() const { return 2 * VertexCount(); }
  float Width() const { return width_; }
  float Height() const { return height_; }
  const std::vector<std::uint16_t>& Strip() const { return strip_; }
  std::span<Cell> Cells() { return cells_; }
  std::span<const Cell> Cells() const { return cells_; }
  float Mean() const { return mean_; }

  float heightStep = 1.0f;  // k
  float dropSize = 0.5f;    // s
  float damping = 0.99f;
  float depth = 0.2f;  // q

 private:
  void MakeStrip();
  std::size_t Index(std::uint32_t column, std::uint32_t row) const { return std::size_t{row} * columns_ + column; }

  float width_ = 30, height_ = 30;
  float mean_ = 0;
  std::uint32_t columns_ = kMinPoints, rows_ = kMinPoints;
  std::vector<Cell> cells_ = std::vector<Cell>(kMinPoints * kMinPoints);
  std::vector<float> before_;  // the heights before a pass
  std::vector<std::uint16_t> strip_;
};

}  // namespace tl

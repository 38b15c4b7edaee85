/*
 * Simulates the water as a height field and writes it out as a mesh. SizeGrid fits a grid within
 * the point limits, flattens every cell and builds the spiral index strip. AddDrop pushes
 * velocities down around a random inner point, and Step relaxes inner points toward their
 * neighbours and removes the mean. WriteMesh turns heights into vertices whose texture coordinates
 * follow refracted view rays down to a spherical bottom. Step needs SizeGrid first, since only
 * SizeGrid sizes before_.
 */
#include "scenes/water_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/crt/rand.h"

namespace tl {

namespace {

constexpr float kSurfaceHeight = 30.0f;  // SH, world units
constexpr std::uint32_t kBaseColumns = 128;
// The weights give 4 × 1/6 + 4 × 1/12 = 1, so the neighbour average is a true weighted mean.
constexpr float kEdgeWeight = 0.16666667f;       // ÷ 6
constexpr float kDiagonalWeight = 0.083333336f;  // ÷ 12
// The bottom is a sphere of radius 35 centred 20 above the surface plane, so its lowest point lies
// 15 below the water's centre.
constexpr float kBottomRadius = 35.0f;
constexpr float kBottomCentre = 20.0f;

Vector3 Normalised(Vector3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
  return v;
}

// Non-positive values and NaN give 0, the cap keeps the cast in range, and the low bit is cleared:
// 257.9 gives 256 and 7 gives 6.
std::uint32_t EvenDown(double value) {
  if (!(value > 0)) return 0;
  const double capped = std::min(value, 4.0 * WaterSurface::kMaxPoints);
  return static_cast<std::uint32_t>(capped) & ~1u;
}

}  // namespace

const RefractionTable& WaterRefraction() {
  static const RefractionTable table = [] {
    RefractionTable made;
    for (std::uint32_t i = 0; i < made.size(); ++i) {
      // i stops at 255, so c < 1 and s1 is never 0. At i = 0 (a grazing view), s2 ≈ 0.75, bend ≈
      // 1.333 × 0.661 ≈ 0.88 and scale ≈ −0.75.
      const float c = static_cast<float>(i) / 256.0f;
      const float s1 = std::sin(std::acos(c));
      const float s2 = s1 / 1.333f;
      RefractionEntry& entry = made[i];
      entry.bend = (s1 / s2) * std::cos(std::asin(s2)) - c;
      entry.scale = -s2 / s1;
      const std::uint32_t fade = 255 - i;
      // Only the alpha byte is set: at i = 0, 255³ keeps byte 0xFD, which becomes the alpha, and
      // at i = 255 the colour is 0.
      entry.color = ((fade * fade * fade) & 0x00FF0000u) << 8;
    }
    return made;
  }();
  return table;
}

float WaterSurface::DampingOf(std::uint32_t calmness) {
  const float value = static_cast<float>(calmness);
  // Calmness 0 gives 0.9 and 50 gives 0.99; 100 gives 0.99 + 50 × 0.00018 = 0.999, and 105 reaches
  // 0.9999, where the cap holds.
  const float damping = calmness < 50 ? 0.9f + value * 0.09f * 0.02f : 0.99f + (value - 50.0f) * 0.009f * 0.02f;
  return std::min(damping, kMaxDamping);
}

void WaterSurface::SizeGrid(float aspect, float rowFactor, float columnFactor) {
  // A picture of no size (or a broken aspect) is laid out square.
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1.0f;
  width_ = kSurfaceHeight / aspect;
  height_ = kSurfaceHeight;
  // 1. to 3.
  const double e = std::trunc(static_cast<double>(kBaseColumns) * columnFactor);
  // With both factors at 1 and aspect 0.75, e = 128, giving 128 columns and trunc(128 × 0.75) = 96
  // rows; these 12,288 points pass every limit.
  std::uint32_t columns = EvenDown(e);
  std::uint32_t rows = EvenDown(std::trunc(e * (height_ / width_) * rowFactor));
  // Too many points trims the columns: aspect 1 with both factors at 2 gives 256 × 512 = 131,072
  // points, so the columns become 65,536 ÷ 512 = 128.
  if (std::uint64_t{columns} * rows > kMaxPoints && rows > 0) columns = EvenDown(std::floor(double{kMaxPoints} / rows));
  // At least one inner point for the drops, and never past 16-bit indices.
  rows = std::clamp(rows, kMinPoints, kMaxPoints / kMinPoints);
  // Rows lie between 4 and 16,384, and columns are capped at EvenDown(65,536 ÷ rows), so every
  // index fits in 16 bits.
  columns = std::clamp(columns, kMinPoints, EvenDown(double{kMaxPoints} / rows));
  columns_ = columns;
  rows_ = rows;
  // 4. and 5.
  cells_.assign(VertexCount(), Cell{});
  before_.assign(VertexCount(), 0.0f);
  mean_ = 0;
  // 6.
  MakeStrip();
}

// Each ring pairs every point with its neighbour one step inward, going round the top, right,
// bottom and left sides. On a 4 × 4 grid the outer ring pushes 8 + 6 + 6 + 4 = 24 indices and the
// inner ring 8, exactly IndexCount = 32; any shortfall is padded with index 0 so the draw count
// holds.
void WaterSurface::MakeStrip() {
  const std::size_t total = IndexCount();
  strip_.clear();
  strip_.reserve(total);
  const auto push = [&](std::int64_t i, std::int64_t j) {
    if (strip_.size() >= total) return;
    const std::int64_t index = j * columns_ + i;
    strip_.push_back(index >= 0 && index < VertexCount() ? static_cast<std::uint16_t>(index) : 0);
  };
  std::int64_t i0 = 0, j0 = 0, n = columns_, m = rows_;
  // Ring by ring from the outside in.
  while (strip_.size() < total && n > 0 && m > 0) {
    const std::int64_t iR = i0 + n - 1, jB = j0 + m - 1;
    for (std::int64_t i = i0; i <= iR; ++i) {
      push(i, j0);
      push(i, j0 + 1);
    }
    if (m > 1) {
      for (std::int64_t j = j0 + 1; j <= jB; ++j) {
        push(iR, j);
        push(iR - 1, j);
      }
    }
    if (n > 1) {
      for (std::int64_t i = iR - 1; i >= i0; --i) {
        push(i, jB);
        push(i, jB - 1);
      }
    }
    if (m > 2) {
      for (std::int64_t j = jB - 1; j >= j0 + 1; --j) {
        push(i0, j);
        push(i0 + 1, j);
      }
    }
    ++i0;
    ++j0;
    n -= 2;
    m -= 2;
  }
  strip_.resize(total, 0);
}

void WaterSurface::AddDrop() {
  // i and j lie between 1 and size − 2, so all nine pushed points are on the grid. The weights
  // 0.25 + 4 × 0.125 + 4 × 0.0625 add up to 1, one dropSize in total.
  const std::uint32_t i = static_cast<std::uint32_t>(Rand()) % (columns_ - 2) + 1;
  const std::uint32_t j = static_cast<std::uint32_t>(Rand()) % (rows_ - 2) + 1;
  const auto push = [&](std::uint32_t column, std::uint32_t row, float amount) {
    cells_[Index(column, row)].velocity -= amount * dropSize;
  };
  push(i, j, 0.25f);
  push(i - 1, j, 0.125f);
  push(i + 1, j, 0.125f);
  push(i, j - 1, 0.125f);
  push(i, j + 1, 0.125f);
  push(i - 1, j - 1, 0.0625f);
  push(i + 1, j - 1, 0.0625f);
  push(i - 1, j + 1, 0.0625f);
  push(i + 1, j + 1, 0.0625f);
}

void WaterSurface::Step() {
  // Neighbours are read from this copy, so every point sees the previous pass's heights rather
  // than ones already updated in this pass.
  for (std::size_t c = 0; c < cells_.size(); ++c) before_[c] = cells_[c].height;
  float sum = 0;
  const std::uint32_t lastColumn = columns_ - 1, lastRow = rows_ - 1;
  for (std::uint32_t j = 0; j < rows_; ++j) {
    for (std::uint32_t i = 0; i < columns_; ++i) {
      Cell& cell = cells_[Index(i, j)];
      if (i == 0 || j == 0 || i == lastColumn || j == lastRow) {
        cell = Cell{};
        continue;
      }
      const float* above = before_.data() + Index(i, j - 1);
      const float* here = before_.data() + Index(i, j);
      const float* below = before_.data() + Index(i, j + 1);
      const float edges = here[-1] + here[1] + above[0] + below[0];
      const float diagonals = above[-1] + above[1] + below[-1] + below[1];
      const float average = edges * kEdgeWeight + diagonals * kDiagonalWeight;
      cell.velocity = (average - cell.height) * 0.25f + cell.velocity * damping;
      sum += cell.velocity + cell.height;
    }
  }
  // The sum covers only the inner cells but is divided by all cells, and the mean is then taken
  // off every height, border included.
  mean_ = sum / static_cast<float>(cells_.size());
  for (Cell& cell : cells_) cell.height = cell.height + cell.velocity * heightStep - mean_;
}

void WaterSurface::WriteMesh(std::span<DX_V::PNCT> vertices, const Vector3& eye) const {
  if (vertices.size() < VertexCount()) return;
  const RefractionTable& table = WaterRefraction();
  const float shrink = 1.0f - 0.05f * depth;
  const auto height = [&](std::uint32_t i, std::uint32_t j) { return cells_[Index(i, j)].height; };
  for (std::uint32_t j = 0; j < rows_; ++j) {
    const std::uint32_t up = j == 0 ? rows_ - 1 : j - 1, down = j == rows_ - 1 ? 0 : j + 1;
    const float z = -height_ / 2 + static_cast<float>(j) * height_ / static_cast<float>(rows_ - 1);
    for (std::uint32_t i = 0; i < columns_; ++i) {
      const std::uint32_t left = i == 0 ? columns_ - 1 : i - 1, right = i == columns_ - 1 ? 0 : i + 1;
      const float x = -width_ / 2 + static_cast<float>(i) * width_ / static_cast<float>(columns_ - 1);
      const float h = height(i, j);
      DX_V::PNCT& out = vertices[Index(i, j)];
      // 1. and 2.
      const float gx = (height(left, up) + height(left, j) + height(left, down)) -
                       (height(right, up) + height(right, j) + height(right, down));
      const float gz = (height(left, up) + height(i, up) + height(right, up)) -
                       (height(left, down) + height(i, down) + height(right, down));
      const Vector3 n = Normalised({gx, 1, gz});
      // 3. A normal turned from the eye would fall below the table: held in it.
      const Vector3 v = Normalised({eye.x - x, eye.y - h, eye.z - z});
      const float cosine = n.x * v.x + n.y * v.y + n.z * v.z;
      // For flat water under the eye at the centre, n = v = (0, 1, 0), the cosine is 1 and the
      // index is 255. There bend ≈ 0.334 and scale ≈ −0.75, so t ≈ (0, −1, 0), pointing straight
      // down.
      const auto index = static_cast<std::size_t>(std::clamp(std::lround(255.0f * cosine), 0L, 255L));
      const RefractionEntry& entry = table[index];
      // 4. and 5.
      const Vector3 t{entry.scale * (v.x + entry.bend * n.x), entry.scale * (v.y + entry.bend * n.y),
                      entry.scale * (v.z + entry.bend * n.z)};
      // 6. To the curved bottom; a ray that misses it (a very wide picture)
      // stops where it comes nearest instead of taking a root of a negative.
      const Vector3 p{x, h - kBottomCentre, z};
      const float b = 2 * (p.x * t.x + p.y * t.y + p.z * t.z);
      const float c = p.x * p.x + p.y * p.y + p.z * p.z - kBottomRadius * kBottomRadius;
      // Continuing that case: p = (0, −20, 0), b = 40, c = −825 and the root is (70 − 40) ÷ 2 =
      // 15. So along = 3 at depth 0.2, and u = v = 0.5.
      const float along = depth * (std::sqrt(std::max(0.0f, b * b - 4 * c)) - b) / 2;
      // 7.
      out.x = x;
      out.y = h;
      out.z = z;
      out.nx = n.x;
      out.ny = n.y;
      out.nz = n.z;
      out.color = entry.color;
      out.u = shrink * (x + along * t.x) / width_ + 0.5f;
      out.v = shrink * (z + along * t.z) / height_ + 0.5f;
    }
  }
}

}  // namespace tl

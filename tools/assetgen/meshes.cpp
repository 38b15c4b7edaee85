/*
 * Builds each named mesh as a grid of triangles and writes it out as .x text. Model collects
 * corners (a position plus texture u, v) and index triangles. Grid appends a block of corners, row
 * by row, produced by a callback, and stitches two triangles into each cell. XText then writes the
 * whole model out in one pass. Each Model… function builds one grid and returns its text, and
 * kMeshes pairs these functions with the names that Meshes and FindMesh expose.
 */
#include "tools/assetgen/meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tl::assetgen {
namespace {

constexpr float kPi = 3.14159265f;

// One vertex: a position in model units and its texture coordinates.
struct Corner {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
};

struct Model {
  std::vector<Corner> corners;
  // Indices into corners, three per face.
  std::vector<std::array<int, 3>> triangles;

  // A grid of (columns + 1) × (rows + 1) corners from `at(i, j)`, two
  // triangles a cell; `flip` reverses the winding.
  template <class At>
  void Grid(int columns, int rows, At at, bool flip) {
    // Corners already in the model are kept, so the new grid's indices start after them.
    const int base = static_cast<int>(corners.size());
    for (int j = 0; j <= rows; ++j) {
      for (int i = 0; i <= columns; ++i) corners.push_back(at(i, j));
    }
    // Corners are stored row by row: with columns 4, corner (1, 2) is base + 2 × 5 + 1 = base +
    // 11.
    const auto index = [&](int i, int j) { return base + j * (columns + 1) + i; };
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        const int a = index(i, j), b = index(i + 1, j), c = index(i, j + 1), d = index(i + 1, j + 1);
        if (flip) {
          triangles.push_back({a, b, c});
          triangles.push_back({b, d, c});
        } else {
          // a and d are opposite corners, so both halves share the b–c diagonal; only the order
          // within each triple changes with flip.
          triangles.push_back({a, c, b});
          triangles.push_back({b, c, d});
        }
      }
    }
  }

  // Writes the corner count and positions, then the face count with a leading 3 on each face, then
  // the texture coordinates in corner order; entries are separated by commas and the last ends
  // with a semicolon.
  std::string XText(std::string_view name) const {
    std::string text = "xof 0303txt 0032\n";
    text += "Mesh " + std::string(name) + " {\n  " + std::to_string(corners.size()) + ";\n";
    char line[160];
    for (std::size_t k = 0; k < corners.size(); ++k) {
      const Corner& c = corners[k];
      std::snprintf(line, sizeof line, "  %.4f;%.4f;%.4f;%s\n", c.x, c.y, c.z, k + 1 < corners.size() ? "," : ";");
      text += line;
    }
    text += "  " + std::to_string(triangles.size()) + ";\n";
    for (std::size_t k = 0; k < triangles.size(); ++k) {
      const auto& t = triangles[k];
      std::snprintf(line, sizeof line, "  3;%d,%d,%d;%s\n", t[0], t[1], t[2], k + 1 < triangles.size() ? "," : ";");
      text += line;
    }
    text += "  MeshTextureCoords {\n    " + std::to_string(corners.size()) + ";\n";
    for (std::size_t k = 0; k < corners.size(); ++k) {
      std::snprintf(line, sizeof line, "    %.4f;%.4f;%s\n", corners[k].u, corners[k].v,
                    k + 1 < corners.size() ? "," : ";");
      text += line;
    }
    text += "  }\n}\n";
    return text;
  }
};

// The radius of the body at z: abdomen, thorax and head as three ellipsoids.
float BodyRadius(float z) {
  struct Part {
    float centre, halfLength, radius;
  };
  // Each part is its centre and half-length along z and its widest radius. The abdomen spans −31
  // to 3, the thorax −0.5 to 16.5 and the head 15.5 to 23.5, so the parts overlap with no gap
  // between tail and head.
  constexpr std::array<Part, 3> kParts{{{-14.0f, 17.0f, 4.2f}, {8.0f, 8.5f, 5.2f}, {19.5f, 4.0f, 3.6f}}};
  float r = 0;
  for (const Part& part : kParts) {
    const float t = (z - part.centre) / part.halfLength;
    // The ellipse profile r·√(1 − t²) is zero outside the part, and the max over the parts is the
    // silhouette. At z = 8 only the thorax is non-zero, with t = 0, so r = 5.2.
    r = std::max(r, part.radius * std::sqrt(std::max(0.0f, 1 - t * t)));
  }
  return r;
}

std::string ModelButterflyBody() {
  constexpr float kTail = -31.0f, kHead = 23.5f;
  // 18 rings along z with 10 steps round each gives 19 × 11 corners.
  constexpr int kRings = 18, kAround = 10;
  Model model;
  // Around the z axis with the angle growing from +x towards +y: wound the
  // other way round, the side facing the viewer is kept.
  model.Grid(
      kAround, kRings,
      [&](int i, int j) {
        const float phi = 2 * kPi * static_cast<float>(i) / kAround;
        const float z = kTail + (kHead - kTail) * static_cast<float>(j) / kRings;
        // The first and last rings are pinned to the axis, so the tube closes to a point at the
        // tail and at the head.
        const float r = j == 0 || j == kRings ? 0.0f : BodyRadius(z);
        // Column i = kAround repeats the position of i = 0 with u = 1, so the texture wraps once
        // without a jump at the seam; v is 1 at the tail and 0 at the head.
        return Corner{r * std::cos(phi), r * std::sin(phi), z, static_cast<float>(i) / kAround,
                      1 - static_cast<float>(j) / kRings};
      },
      false);
  return model.XText("butterflyBody");
}

std::string ModelButterflyWing() {
  constexpr float kLength = 60.0f, kHalfWidth = 35.0f;
  Model model;
  model.Grid(
      4, 4,
      [&](int i, int j) {
        const float u = static_cast<float>(i) / 4, v = static_cast<float>(j) / 4;
        // x runs from 0 to 60 out from the hinge, and z from +35 at v = 0 to −35 at v = 1; the 4 ×
        // 4 cells make 25 corners.
        return Corner{u * kLength, 0, kHalfWidth * (1 - 2 * v), u, v};
      },
      false);
  return model.XText("butterflyWing");
}

std::string ModelPlate() {
  Model model;
  model.Grid(
      2, 2,
      [&](int i, int j) {
        const float u = static_cast<float>(i) / 2, v = static_cast<float>(j) / 2;
        // x = 100u − 50 and z = 50 − 100v put the plate's edges at ±50.
        return Corner{100 * u - 50, 0, 50 - 100 * v, u, v};
      },
      false);
  return model.XText("plate");
}

std::string ModelDemoLeaf() {
  constexpr int kCells = 6;
  Model model;
  // A leaf facing the viewer, its sides curled back a little.
  model.Grid(
      kCells, kCells,
      [&](int i, int j) {
        const float u = static_cast<float>(i) / kCells, v = static_cast<float>(j) / kCells;
        const float x = 100 * u - 50, y = 100 * v - 50;
        // The quadratic raises z by 0.006 × 50² = 15 at x = ±50 and leaves the line x = 0 flat.
        return Corner{x, y, 0.006f * x * x, u, v};
      },
      false);
  return model.XText("leaf");
}

constexpr std::array kMeshes{
    Mesh{"butterfly-body-mesh", ModelButterflyBody},
    Mesh{"butterfly-wing-mesh", ModelButterflyWing},
    Mesh{"plate-mesh", ModelPlate},
    Mesh{"demo-leaf-mesh", ModelDemoLeaf},
};

}  // namespace

std::span<const Mesh> Meshes() { return kMeshes; }

const Mesh* FindMesh(std::string_view name) {
  // A linear search on name, so with duplicate names the first entry wins; the pointer refers into
  // the static array and stays valid for the whole run.
  const auto found = std::ranges::find(kMeshes, name, &Mesh::name);
  return found == kMeshes.end() ? nullptr : &*found;
}

}  // namespace tl::assetgen

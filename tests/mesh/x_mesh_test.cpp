// Meshes from .x files: the same pyramid in text, binary and compressed form,
// frames that place it, and files that must be refused.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/mesh/x_mesh.h"
#include "tests/mesh/x_fixtures.h"

namespace tl {
namespace {

using test::Bytes;
using test::ToBytes;

// Linear search that compares positions exactly and returns the first vertex that matches, or
// nullptr. Exact equality works here because every position the tests look up (0, 2, 4, 1, 20) is
// a small whole number that a float holds exactly.
const MeshVertex* FindVertex(const MeshGeometry& mesh, float x, float y, float z) {
  for (const auto& v : mesh.vertices) {
    if (v.x == x && v.y == y && v.z == z) return &v;
  }
  return nullptr;
}

// What every form of the pyramid must give.
void ExpectPyramid(const Expected<MeshGeometry>& loaded, const std::string& form) {
  SCOPED_TRACE(form);
  // Stops this helper, not the calling test, when loading failed. The loader's reason is printed
  // with the failure.
  ASSERT_TRUE(loaded) << loaded.error();
  const MeshGeometry& mesh = *loaded;
  EXPECT_EQ(mesh.vertices.size(), 5u);
  EXPECT_EQ(mesh.FaceCount(), 6u) << "four sides and the base split in two";
  // Every index must name an existing vertex. The indices are 16-bit, so this also checks that
  // nothing wrapped round.
  for (const std::uint16_t index : mesh.indices) EXPECT_LT(index, mesh.vertices.size());

  // The centre is the average of the five corners; the apex is farthest.
  EXPECT_FLOAT_EQ(mesh.sphere.centre.x, 0.0f);
  // The four base corners sit at y 0 and the apex at y 2, so the average y is (0 + 0 + 0 + 0 + 2)
  // ÷ 5 = 0.4. The apex is then 2 − 0.4 = 1.6 from the centre, which gives the radius.
  EXPECT_FLOAT_EQ(mesh.sphere.centre.y, 0.4f);
  EXPECT_FLOAT_EQ(mesh.sphere.centre.z, 0.0f);
  EXPECT_FLOAT_EQ(mesh.sphere.radius, 1.6f);

  const MeshVertex* apex = FindVertex(mesh, 0, 2, 0);
  ASSERT_NE(apex, nullptr);
  EXPECT_NEAR(apex->nx, 0.0f, 1e-6f);
  // The four side normals are (0, 1, ±2)/√5 and (±2, 1, 0)/√5. Their x and z parts cancel in the
  // sum, leaving (0, 4/√5, 0), and normalising that gives (0, 1, 0).
  EXPECT_NEAR(apex->ny, 1.0f, 1e-6f) << "the file's normal (0, 1, 0) for all is not used, and sides point out";
  EXPECT_NEAR(apex->nz, 0.0f, 1e-6f);
  EXPECT_EQ(apex->u, 0.5f);
  EXPECT_EQ(apex->v, 0.0f);

  // Corner (1, 0, 1) lies on two sides and one half of the base (corner 2 of
  // the fan 0-1-2, 0-2-3 lies on both halves).
  const MeshVertex* corner = FindVertex(mesh, 1, 0, 1);
  ASSERT_NE(corner, nullptr);
  // The expected u of 2 shows that texture coordinates outside 0 to 1 reach the mesh unchanged.
  EXPECT_EQ(corner->u, 2.0f);
  const float side = 1.0f / std::sqrt(5.0f);  // a side's normal: (0, 1, ±2) / √5
  // This is an unweighted sum of unit face normals. The two sides meeting at this corner give (2s,
  // 2s, 2s) between them, and the base's (0, −1, 0) is counted twice because the corner belongs to
  // both base triangles. With s ≈ 0.4472 the sum is ≈ (0.894, −1.106, 0.894) and its length is ≈
  // 1.680, so the expected normal is ≈ (0.532, −0.658, 0.532).
  const float sum[3] = {2 * side, 2 * side - 2, 2 * side};
  const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  EXPECT_NEAR(corner->nx, sum[0] / length, 1e-5f);
  EXPECT_NEAR(corner->ny, sum[1] / length, 1e-5f);
  EXPECT_NEAR(corner->nz, sum[2] / length, 1e-5f);
  // Every vertex normal, not only the two checked above, must come out with unit length.
  for (const auto& v : mesh.vertices) EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1.0f, 1e-5f);
}

// All five byte streams must give identical geometry. The last one differs from the third only in
// the 100 passed to Compress.
TEST(MeshXFileTest, ThePyramidInEveryForm) {
  ExpectPyramid(LoadXMesh(test::PyramidText()), "text");
  ExpectPyramid(LoadXMesh(test::PyramidBinary()), "binary");
  ExpectPyramid(LoadXMesh(test::Compress(test::PyramidText())), "compressed text");
  ExpectPyramid(LoadXMesh(test::Compress(test::PyramidBinary())), "compressed binary");
  ExpectPyramid(LoadXMesh(test::Compress(test::PyramidText(), 100)), "compressed text in small blocks");
}

TEST(MeshXFileTest, FramesPlaceTheirMeshes) {
  // Row vectors: the inner frame's translation by 10 along x applies first,
  // then the outer frame's scaling by 2.
  const Bytes file = ToBytes(
      "xof 0303txt 0032\n"
      "Frame outer {\n"
      "  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n"
      "  Frame inner {\n"
      "    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n" +
      test::PyramidMeshText() + "  }\n}\n");
  const auto mesh = LoadXMesh(file);
  ASSERT_TRUE(mesh) << mesh.error();
  // The apex (0, 2, 0) moves to (10, 2, 0) and then scales to (20, 4, 0). The centre (0, 0.4, 0)
  // becomes (20, 0.8, 0), and the radius doubles from 1.6 to 3.2.
  EXPECT_FLOAT_EQ(mesh->sphere.centre.x, 20.0f);
  EXPECT_FLOAT_EQ(mesh->sphere.centre.y, 0.8f);
  EXPECT_FLOAT_EQ(mesh->sphere.radius, 3.2f);
  EXPECT_NE(FindVertex(*mesh, 20, 4, 0), nullptr) << "the apex, moved and scaled";
}

TEST(MeshXFileTest, TwoMeshesBecomeOne) {
  const Bytes file = ToBytes("xof 0303txt 0032\n" + test::PyramidMeshText() +
                             "Frame f {\n"
                             "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-2,0,1;; }\n" +
                             test::PyramidMeshText() + "}\n");
  const auto mesh = LoadXMesh(file);
  ASSERT_TRUE(mesh) << mesh.error();
  // Each mesh keeps its own five vertices and six faces in the merged result.
  EXPECT_EQ(mesh->vertices.size(), 10u);
  EXPECT_EQ(mesh->FaceCount(), 12u);
  // The second copy's vertices are lowered by 2, so its average y is 0.4 − 2 = −1.6. Over all ten
  // vertices the average is (0.4 − 1.6) ÷ 2 = −0.6.
  EXPECT_NEAR(mesh->sphere.centre.y, -0.6f, 1e-6f);
}

TEST(MeshXFileTest, TheVertexLimitIsExact) {
  // The limit is inclusive: five vertices load with a maximum of 5 and are refused with a maximum
  // of 4. The error text must name the limit.
  MeshLimits limits;
  limits.maxVertices = 5;
  EXPECT_TRUE(LoadXMesh(test::PyramidText(), limits));
  limits.maxVertices = 4;
  const auto refused = LoadXMesh(test::PyramidText(), limits);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("more than 4 vertices"), std::string::npos) << refused.error();
}

TEST(MeshXFileTest, MoreVerticesThanSixteenBitIndicesReachAreRefused) {
  // 65,536 vertices really stored, with one face: no index may wrap around.
  test::XBinaryWriter x;
  // A vertex count of 65,536 followed by 65,536 × 3 floats of positions.
  x.Name("Mesh").Open().Integers({65536});
  x.Floats(std::vector<float>(65536 * 3, 0.5f));
  // One face with 3 corners at 0, 1 and 65535. Each of these indices fits in 16 bits, so only the
  // vertex count itself can cause the refusal.
  x.Integers({1, 3, 0, 1, 65535}).Close();
  const auto refused = LoadXMesh(x.bytes);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("more than 65535 vertices"), std::string::npos) << refused.error();
}

TEST(MeshXFileTest, BadFilesAreRefusedWithAReason) {
  const std::string header = "xof 0303txt 0032\n";
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"not an .x file", ToBytes("OBJ file\nv 0 0 0\n")},
      {"an unknown form", ToBytes("xof 0303xml 0032\n")},
      {"an unknown float size", ToBytes("xof 0303txt 0016\n")},
      {"no mesh at all", ToBytes(header + "Frame f { }\n")},
      {"no vertices", ToBytes(header + "Mesh { 0;; 0;; }\n")},
      {"vertices but no faces", ToBytes(header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;; }\n")},
      {"a hostile vertex count", ToBytes(header + "Mesh { 4000000000; 0;0;0;; }\n")},
      {"a hostile face count", ToBytes(header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 4000000000; 3;0,1,2;; }\n")},
      {"a hostile corner count", ToBytes(header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 4000000000;0,1,2;; }\n")},
      {"an index equal to the vertex count", ToBytes(header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }\n")},
      {"a face of two corners", ToBytes(header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }\n")},
      {"a count that is not whole", ToBytes(header + "Mesh { 3.5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n")},
      {"a position that is not a number", ToBytes(header + "Mesh { 3; 0;zero;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n")},
      {"an infinite position", ToBytes(header + "Mesh { 3; 0;1e999;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n")},
      {"a mesh cut short", ToBytes(header + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n")},
      {"frames nested too deep", ToBytes(header + std::string(200 * 10, ' ')
                                                      .replace(0, 0,
                                                               [] {
                                                                 // Two hundred "Frame {" openings, none of them
                                                                 // closed, placed before 2,000 spaces, with no mesh
                                                                 // anywhere.
                                                                 std::string s;
                                                                 for (int i = 0; i < 200; ++i) s += "Frame {";
                                                                 return s;
                                                               }()))},
      {"compressed, announcing 4 GB",
       [] {
         Bytes file = test::Compress(test::PyramidText());
         // Four 0xFF bytes form the largest 32-bit value, 4,294,967,295, at the offset the label
         // describes as the announced size.
         file[16] = file[17] = file[18] = file[19] = 0xFF;
         return file;
       }()},
      {"compressed, block signature lost",
       [] {
         Bytes file = test::Compress(test::PyramidText());
         file[24] = 'X';
         return file;
       }()},
      {"compressed, data damaged",
       [] {
         Bytes file = test::Compress(test::PyramidText());
         // Every byte from offset 26 to the end is XORed with 0x5A, which flips bits in each one.
         // The first 26 bytes are left unchanged.
         for (std::size_t i = 26; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(file[i] ^ 0x5A);
         return file;
       }()},
  };
  for (const auto& c : cases) {
    const auto mesh = LoadXMesh(c.file);
    EXPECT_FALSE(mesh) << c.what;
    // The message is read only after a refusal. Without this guard, a case that loaded by mistake
    // would also call error() on a success.
    if (!mesh) {
      EXPECT_FALSE(mesh.error().empty()) << c.what;
    }
  }
}

TEST(MeshXFileTest, EveryCutOfTheFileIsRefusedOrWhole) {
  // No prefix may crash or read past its end; only prefixes that still hold
  // the whole mesh may load.
  for (const Bytes& file : {test::PyramidText(), test::PyramidBinary(), test::Compress(test::PyramidBinary())}) {
    // Every prefix from zero bytes up to one byte short of the whole file is tried. Each is a span
    // over the same buffer, so a read past the cut is a read past the end of the given data.
    for (std::size_t size = 0; size < file.size(); ++size) {
      const auto mesh = LoadXMesh(std::span(file).first(size));
      if (mesh) {
        // Some cuts may still load, for example when only trailing bytes are lost, but a load must
        // never yield a partial mesh.
        EXPECT_EQ(mesh->vertices.size(), 5u) << "cut to " << size;
      }
    }
  }
}

TEST(MeshBoundingSphereTest, CentreIsTheAverageAndRadiusTheFarthest) {
  const struct {
    std::vector<MeshVertex> vertices;
    Vector3 centre;
    float radius;
  } cases[] = {
      {{}, {0, 0, 0}, 0},
      {{MeshVertex{3, 4, 5}}, {3, 4, 5}, 0},
      {{MeshVertex{-1, 0, 0}, MeshVertex{1, 0, 0}}, {0, 0, 0}, 1},
      // Not the smallest sphere: the average leans towards the crowded side.
      {{MeshVertex{0, 0, 0}, MeshVertex{0, 0, 0}, MeshVertex{0, 0, 0}, MeshVertex{4, 0, 0}}, {1, 0, 0}, 3},
  };
  for (const auto& c : cases) {
    const BoundingSphere sphere = ComputeBoundingSphere(c.vertices);
    EXPECT_EQ(sphere.centre, c.centre);
    EXPECT_FLOAT_EQ(sphere.radius, c.radius);
  }
}

// Misses of an LRU cache of `size` entries over the indices, per triangle.
double MissesPerTriangle(const std::vector<std::uint32_t>& indices, std::size_t size) {
  // The most recently used entries are kept at the front. A hit moves its entry to the front; a
  // miss inserts at the front and drops the back entry once there are more than `size` entries.
  std::vector<std::uint32_t> cache;
  std::size_t misses = 0;
  for (const std::uint32_t v : indices) {
    const auto found = std::find(cache.begin(), cache.end(), v);
    if (found == cache.end()) {
      ++misses;
    } else {
      cache.erase(found);
    }
    cache.insert(cache.begin(), v);
    if (cache.size() > size) cache.pop_back();
  }
  // The result is misses divided by whole triangles. For example, a first triangle with an empty
  // cache costs 3 misses.
  return static_cast<double>(misses) / static_cast<double>(indices.size() / 3);
}

TEST(MeshVertexCacheTest, AShuffledGridComesOutInCacheOrderWithEveryTriangleKept) {
  constexpr std::uint32_t kSide = 40;  // 40 × 40 quads
  std::vector<std::uint32_t> indices;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      // The grid has 41 × 41 vertices numbered row by row. Each quad becomes two triangles (a, b,
      // c) and (b, d, c), giving 1,600 quads, 3,200 triangles and 9,600 indices.
      const std::uint32_t a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
      indices.insert(indices.end(), {a, b, c, b, d, c});
    }
  }
  // A fixed shuffle of whole triangles.
  const std::size_t triangles = indices.size() / 3;
  for (std::size_t t = triangles - 1; t > 0; --t) {
    // A Fisher–Yates style pass in which a fixed multiplier picks `other` in 0 to t instead of a
    // random source, so every run gets the same order. The three indices of a triangle move
    // together.
    const std::size_t other = (t * 2654435761u) % (t + 1);
    for (std::size_t k = 0; k < 3; ++k) std::swap(indices[3 * t + k], indices[3 * other + k]);
  }
  const auto asSet = [](const std::vector<std::uint32_t>& list) {
    std::multiset<std::array<std::uint32_t, 3>> set;
    // Triples are stored in their corner order, so rotating a triangle's corners would count as a
    // different triangle. The multiset keeps any duplicate triangles.
    for (std::size_t i = 0; i < list.size(); i += 3) set.insert({list[i], list[i + 1], list[i + 2]});
    return set;
  };
  const auto before = asSet(indices);
  const double shuffledMisses = MissesPerTriangle(indices, 16);

  // 41 × 41 = 1,681 vertices.
  OptimizeFaceOrder(indices, (kSide + 1) * (kSide + 1));
  EXPECT_EQ(asSet(indices), before) << "the same triangles, corners in their own order";
  const double optimisedMisses = MissesPerTriangle(indices, 16);
  EXPECT_GT(shuffledMisses, 2.0);
  EXPECT_LT(optimisedMisses, 0.9) << "a grid drawn in cache order misses well under one vertex a triangle";
}

TEST(MeshVertexCacheTest, AFanAroundOneVertexStaysWhole) {
  // Every triangle shares vertex 0: a hostile shape for the candidate search.
  std::vector<std::uint32_t> indices;
  constexpr std::uint32_t kTriangles = 5000;
  // Triangle t is (0, t + 1, t + 2), so the indices reach 5,001 and 5,002 vertices are needed.
  for (std::uint32_t t = 0; t < kTriangles; ++t) indices.insert(indices.end(), {0, t + 1, t + 2});
  const auto copy = indices;
  OptimizeFaceOrder(indices, kTriangles + 2);
  ASSERT_EQ(indices.size(), copy.size());
  // Checks that the flat list holds the same index values in any order, so no triangle was lost or
  // duplicated in total.
  EXPECT_TRUE(std::is_permutation(indices.begin(), indices.end(), copy.begin()));
}

}  // namespace
}  // namespace tl

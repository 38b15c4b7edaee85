#include "platform/mesh/x_mesh.h"

#include <cmath>
#include <string>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/mesh/x_tokens.h"

namespace tl {
namespace {

using xfile::Token;
using xfile::TokenKind;

// What the file holds, before the mesh is built: every mesh placed by its frames.
struct Gathered {
  std::vector<Vector3> positions;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;  // triangles
};

class Parser {
 public:
  Parser(xfile::Tokenizer& tokens, const MeshLimits& limits) : tokens_(tokens), limits_(limits) {}

  // Reads the whole file; false with the reason in error() when it is refused.
  bool ParseFile(Gathered& out) {
    for (;;) {
      const Token token = tokens_.Next();
      switch (token.kind) {
        case TokenKind::End:
          return true;
        case TokenKind::Name:
          if (token.name == "Frame") {
            if (!ParseFrame(out, MatrixIdentity(), 1)) return false;
          } else if (token.name == "Mesh") {
            if (!ParseMesh(out, MatrixIdentity())) return false;
          } else if (!SkipObject()) {  // templates and objects that are not geometry
            return false;
          }
          break;
        case TokenKind::Separator:
        case TokenKind::Other:
          break;  // binary template keywords and the like
        default:
          return Fail("unexpected token at the top level");
      }
    }
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  // After an object's template name: an optional name and GUID, then "{".
  bool OpenObject() {
    for (int i = 0; i < 3; ++i) {
      const Token token = tokens_.Next();
      if (token.kind == TokenKind::OpenBrace) return true;
      if (token.kind != TokenKind::Name && token.kind != TokenKind::Guid && token.kind != TokenKind::Other) break;
    }
    return Fail("an object without its opening brace");
  }

  // Skips the rest of an object whose "{" has been read.
  bool SkipBody() {
    std::size_t depth = 1;
    while (depth > 0) {
      const Token token = tokens_.Next();
      if (token.kind == TokenKind::End || token.kind == TokenKind::Bad) return Fail("an object runs into the end");
      if (token.kind == TokenKind::OpenBrace) ++depth;
      if (token.kind == TokenKind::CloseBrace) --depth;
    }
    return true;
  }
  bool SkipObject() { return OpenObject() && SkipBody(); }

  std::optional<double> Number() {
    for (;;) {
      const Token token = tokens_.Next();
      if (token.kind == TokenKind::Separator) continue;
      if (token.kind == TokenKind::Integer || token.kind == TokenKind::Float) return token.number;
      Fail("a number was expected");
      return std::nullopt;
    }
  }
  std::optional<float> Float() {
    const auto value = Number();
    if (!value) return std::nullopt;
    if (!std::isfinite(*value)) {
      Fail("a number that is not finite");
      return std::nullopt;
    }
    return static_cast<float>(*value);
  }
  // A count or an index: a whole number that the remaining bytes could hold
  // that many items of (every item takes at least one byte).
  std::optional<std::uint32_t> Count() {
    for (;;) {
      const Token token = tokens_.Next();
      if (token.kind == TokenKind::Separator) continue;
      if (token.kind != TokenKind::Integer) {
        Fail("a whole number was expected");
        return std::nullopt;
      }
      return token.integer;
    }
  }
  std::optional<std::uint32_t> BoundedCount(const char* what) {
    const auto count = Count();
    if (count && *count > tokens_.Remaining()) {
      Fail(std::string(what) + " count " + std::to_string(*count) + " exceeds the file");
      return std::nullopt;
    }
    return count;
  }

  bool ParseFrame(Gathered& out, const Matrix& parent, int depth) {
    if (depth > limits_.maxFrameDepth) return Fail("frames nested too deep");
    if (!OpenObject()) return false;
    Matrix local = MatrixIdentity();
    bool transformed = false;
    // Children are read as they come; a transform placed after a child mesh
    // still applies to the frame's own later meshes only, as in a stream reader.
    for (;;) {
      const Token token = tokens_.Next();
      if (token.kind == TokenKind::CloseBrace) return true;
      if (token.kind == TokenKind::Name) {
        const Matrix world = transformed ? local * parent : parent;
        if (token.name == "FrameTransformMatrix") {
          if (!ParseMatrix(local)) return false;
          transformed = true;
        } else if (token.name == "Frame") {
          if (!ParseFrame(out, world, depth + 1)) return false;
        } else if (token.name == "Mesh") {
          if (!ParseMesh(out, world)) return false;
        } else if (!SkipObject()) {
          return false;
        }
      } else if (token.kind == TokenKind::OpenBrace) {
        if (!SkipBody()) return false;  // a reference to another object
      } else if (token.kind != TokenKind::Separator && token.kind != TokenKind::Other) {
        return Fail("unexpected token in a frame");
      }
    }
  }

  bool ParseMatrix(Matrix& matrix) {
    if (!OpenObject()) return false;
    for (auto& row : matrix.m) {
      for (float& element : row) {
        const auto value = Float();
        if (!value) return false;
        element = *value;
      }
    }
    return SkipBody();
  }

  bool ParseMesh(Gathered& out, const Matrix& world) {
    if (!OpenObject()) return false;
    const auto vertexCount = BoundedCount("vertex");
    if (!vertexCount) return false;
    const std::size_t base = out.positions.size();
    if (*vertexCount > limits_.maxVertices - base) {
      return Fail("more than " + std::to_string(limits_.maxVertices) + " vertices");
    }
    out.positions.reserve(base + *vertexCount);
    for (std::uint32_t i = 0; i < *vertexCount; ++i) {
      Vector3 p;
      for (float* c : {&p.x, &p.y, &p.z}) {
        const auto value = Float();
        if (!value) return false;
        *c = *value;
      }
      out.positions.push_back(Vec3TransformCoord(p, world));
    }
    out.uvs.resize(out.positions.size());

    const auto faceCount = BoundedCount("face");
    if (!faceCount) return false;
    for (std::uint32_t f = 0; f < *faceCount; ++f) {
      const auto corners = BoundedCount("face corner");
      if (!corners) return false;
      if (*corners < 3) return Fail("a face of fewer than three corners");
      if ((out.indices.size() / 3) + (*corners - 2) > limits_.maxTriangles) {
        return Fail("more than " + std::to_string(limits_.maxTriangles) + " triangles");
      }
      std::uint32_t firstCorner = 0, previous = 0;
      for (std::uint32_t c = 0; c < *corners; ++c) {
        const auto index = Count();
        if (!index) return false;
        if (*index >= *vertexCount)
          return Fail("a face names vertex " + std::to_string(*index) + " of " + std::to_string(*vertexCount));
        const auto vertex = static_cast<std::uint32_t>(base + *index);
        if (c == 0) firstCorner = vertex;
        if (c >= 2) out.indices.insert(out.indices.end(), {firstCorner, previous, vertex});
        previous = vertex;
      }
    }

    for (;;) {
      const Token token = tokens_.Next();
      if (token.kind == TokenKind::CloseBrace) return true;
      if (token.kind == TokenKind::Name) {
        if (token.name == "MeshTextureCoords") {
          if (!ParseTextureCoords(out, base, *vertexCount)) return false;
        } else if (!SkipObject()) {  // normals (computed anew), materials, and the rest
          return false;
        }
      } else if (token.kind == TokenKind::OpenBrace) {
        if (!SkipBody()) return false;
      } else if (token.kind != TokenKind::Separator && token.kind != TokenKind::Other) {
        return Fail("unexpected token in a mesh");
      }
    }
  }

  bool ParseTextureCoords(Gathered& out, std::size_t base, std::uint32_t vertexCount) {
    if (!OpenObject()) return false;
    const auto count = BoundedCount("texture coordinate");
    if (!count) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const auto u = Float();
      const auto v = u ? Float() : std::nullopt;
      if (!v) return false;
      if (i < vertexCount) out.uvs[base + i] = Vector2{*u, *v};  // extra coordinates name no vertex
    }
    return SkipBody();
  }

  xfile::Tokenizer& tokens_;
  const MeshLimits& limits_;
  std::string error_;
};

// Per vertex, the normalised sum of the unit normals of its faces.
void ComputeNormals(std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices) {
  std::vector<Vector3> sums(vertices.size());
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const auto position = [&](std::size_t i) {
      const MeshVertex& v = vertices[indices[i]];
      return Vector3{v.x, v.y, v.z};
    };
    const Vector3 p0 = position(t), p1 = position(t + 1), p2 = position(t + 2);
    const Vector3 normal = Vec3Cross(p1 - p0, p2 - p0);
    const float length = Vec3Length(normal);
    if (!(length > 0) || !std::isfinite(length)) continue;  // a degenerate face points nowhere
    const Vector3 unit = normal * (1.0f / length);
    for (std::size_t i = t; i < t + 3; ++i) sums[indices[i]] = sums[indices[i]] + unit;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const float length = Vec3Length(sums[i]);
    const Vector3 n = length > 0 ? sums[i] * (1.0f / length) : Vector3{};
    vertices[i].nx = n.x;
    vertices[i].ny = n.y;
    vertices[i].nz = n.z;
  }
}

}  // namespace

Expected<MeshGeometry> LoadXMesh(std::span<const std::uint8_t> bytes, const MeshLimits& limits) {
  auto body = xfile::OpenXFile(bytes, limits.maxFileBytes);
  if (!body) return Error{".x file: " + body.error()};
  xfile::Tokenizer tokens(body->bytes, body->binary, body->floatBytes);
  Parser parser(tokens, limits);
  Gathered gathered;
  if (!parser.ParseFile(gathered)) return Error{".x file: " + parser.error()};
  if (gathered.positions.empty()) return Error{".x file: no vertices"};
  if (gathered.indices.empty()) return Error{".x file: no faces"};

  // Faces in cache order, then vertices in the order the faces first use them.
  OptimizeFaceOrder(gathered.indices, gathered.positions.size());
  constexpr std::uint32_t kUnused = 0xFFFFFFFF;
  std::vector<std::uint32_t> renumbered(gathered.positions.size(), kUnused);
  MeshGeometry mesh;
  mesh.indices.reserve(gathered.indices.size());
  for (std::uint32_t& index : gathered.indices) {
    if (renumbered[index] == kUnused) {
      renumbered[index] = static_cast<std::uint32_t>(mesh.vertices.size());
      const Vector3& p = gathered.positions[index];
      const Vector2& uv = gathered.uvs[index];
      mesh.vertices.push_back(MeshVertex{p.x, p.y, p.z, 0, 0, 0, uv.x, uv.y});
    }
    index = renumbered[index];
    mesh.indices.push_back(static_cast<std::uint16_t>(index));  // below maxVertices ≤ 65535
  }
  ComputeNormals(mesh.vertices, gathered.indices);
  mesh.sphere = ComputeBoundingSphere(mesh.vertices);
  return mesh;
}

}  // namespace tl

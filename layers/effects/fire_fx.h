#pragma once
// DS_FireFX: flames over a four-cornered area of the picture. A grid mesh
// spanning the area is drawn through the fire effect, which scrolls a
// pattern and a noise picture upward at three speeds and colours the result
// from the base colour to the tip colour. It draws its own mesh, always with
// the technique "Main", instead of the picture quad.
//
// The area's corners 1 and 2 lie along one edge (the texture's v runs from 0
// at corner 1 to 1 at corner 2: tips to base), corners 3 and 4 along the
// opposite edge; u runs from 0 to 1 ÷ flameScale across.
//
// Stored form (after its header, version 2): from version 2 fireArea (twelve
// Float), tipColor (ULong), baseColor (ULong), reserved1 (Int), pattern and
// noise (path, stamp each), reserved2 (Int), density, brightness, flameScale
// (UInt each, applied); then the DS_FX_Constructor section.

#include <cstdint>
#include <memory>

#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"
#include "layers/effects/fx_constructor.h"
#include "params/media_color.h"
#include "params/media_quad.h"

namespace tl {

class DS_FireFX final : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_FireFX";
  static constexpr std::int64_t kEffectId = 92;
  static constexpr std::int64_t kPatternId = 93;
  static constexpr std::int64_t kNoiseId = 8;
  // The mesh: a grid of kCells × kCells cells, two triangles each.
  static constexpr std::uint32_t kCells = 8;
  static constexpr std::uint32_t kVertices = (kCells + 1) * (kCells + 1);
  static constexpr std::uint32_t kTriangles = 2 * kCells * kCells;

  DS_FireFX();
  DS_FireFX(const DS_FireFX& other);

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  // The effect and mask, the two pictures' first frames, then the mesh on
  // the screen's device.
  void LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;
  // The flame scene's band: the matrices for a quad of world matrix
  // `world`, the two pictures and the scroll offsets set on the effect, and
  // the technique "AsEffect"; nothing else. False without an effect.
  bool PrepareBand(ScreenContext& screen, const Matrix& world);

  // The grid's vertices: the corners mixed bilinearly at (column ÷ 8, row ÷ 8).
  void FillMeshVertices(std::span<DX_V::PT> vertices) const;
  // The u the texture reaches across the area.
  float RepeatAcross() const;

  MediaQuad fireArea;    // picture pixels
  MediaColor tipColor;   // 0x00BBGGRR
  MediaColor baseColor;  // 0x00BBGGRR
  MediaParamT<std::int32_t> reserved1;
  DS_ImageFileLink pattern;
  DS_ImageFileLink noise;
  MediaParamT<std::int32_t> reserved2;
  UINTSclaleTo<float> density;     // scale 0.01, offset −1
  UINTSclaleTo<float> brightness;  // scale 0.02
  UINTSclaleTo<float> flameScale;  // scale 0.01

  // Run-time.
  std::shared_ptr<gpu::Texture> patternTexture;
  std::shared_ptr<gpu::Texture> noiseTexture;
  DS_IndexedMesh<DX_V::PT> fireMesh;

 private:
  // The matrices, pictures and scroll offsets: what the layer and the flame
  // scene's band both set.
  void SetMovingParameters(ScreenContext& screen, const Matrix& world);
};

}  // namespace tl

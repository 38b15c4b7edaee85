#pragma once
// DS_WaterRingLight: a scene whose picture lies under a sheet of water. Drops
// fall at random places at a steady rate and raise rings that spread,
// reflect at the edges and die away (WaterSurface). Every frame the water is
// a lit mesh whose texture coordinates follow the view ray refracted at the
// surface, so the picture bends under the rings and a highlight glints on
// their flanks. With "layers under water" at 1 the finished frame, layers
// included, is drawn offscreen and then through the water; otherwise the
// water is drawn with the picture and the layers lie on top of it.
//
// Lighting is on while the scene draws (for the water's highlight); the
// layers' fixed-function draws turn it off around themselves.
//
// Stored form (after its header; version 2): from version 2 wave speed, row
// density, grid density, drop strength, calmness, depth (ReadUInt, raw),
// drop rate, highlight, highlight sharpness (ReadUInt, applied); in every
// version layers under water (ReadInt); then the DS_2D_Light section.

#include <cstdint>
#include <memory>

#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "platform/gpu/resources.h"
#include "platform/math/matrix.h"
#include "scenes/ds_2d_light.h"
#include "scenes/water_surface.h"

namespace tl {

class DS_WaterRingLight final : public DS_2D_Light {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_WaterRingLight";

  DS_WaterRingLight();
  ~DS_WaterRingLight() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void Draw3DObject(ScreenContext& screen, ObjectDrawItem& item) override;
  void DrawSpriteArray(ScreenContext& screen, const SpriteBatch& sprites) override;
  void DrawMeshArray(ScreenContext& screen, MeshArray& meshes) override;
  void CreateDeviceResources(ScreenContext& screen) override;
  void RestoreDeviceResources(ScreenContext& screen) override;
  void ReleaseDeviceResources(ScreenContext& screen) override;
  void FinishFrame(ScreenContext& screen) override;
  void RenderBackground(ScreenContext& screen, bool clearOnly) override;
  void Advance(ScreenContext& screen, float time) override;
  void Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height) override;
  void SetPicturePosition(ScreenContext& screen, std::int32_t position) override;
  void DrawFadeQuad(ScreenContext& screen, DS_SimpleMesh<DX_V::TLC>& geometry) override;
  bool NeedsSceneTexture() const override;

  // The surface's settings from the scene's (preparation step 4).
  void ApplySurfaceSettings();
  WaterSurface& Surface() { return surface; }
  const Matrix& Projection() const { return projection; }
  float LastDropTime() const { return lastDropTime; }

  MediaParamT<std::int32_t> layersUnderWater;
  MediaParamT<std::uint32_t> waveSpeed;
  MediaParamT<std::uint32_t> rowDensity;
  MediaParamT<std::uint32_t> gridDensity;
  MediaParamT<std::uint32_t> dropStrength;
  MediaParamT<std::uint32_t> calmness;
  MediaParamT<std::uint32_t> depth;
  UINTSclaleTo<float> dropRate;            // drops per second
  UINTSclaleTo<float> highlight;           // the water's specular colour
  UINTSclaleTo<float> highlightSharpness;  // the water's specular power

 private:
  // A new grid for the picture and one drop (the water starts flat).
  void ResetWater(ScreenContext& screen);
  // The water mesh drawn with `texture` seen through it.
  void DrawWater(ScreenContext& screen, const std::shared_ptr<gpu::Texture>& texture);
  gpu::Material WaterMaterial() const;
  float PictureAspect() const;

  WaterSurface surface;
  std::shared_ptr<gpu::VertexBuffer> vertexBuffer;
  std::shared_ptr<gpu::IndexBuffer> indexBuffer;
  Vector3 lightDirection{0.5f, -1.0f, 1.0f};
  gpu::ColorValue lightColor{1, 1, 1, 1};
  Matrix world = MatrixIdentity();
  Matrix view = MatrixIdentity();
  Matrix eye = MatrixIdentity();
  Matrix projection = MatrixIdentity();
  float lastDropTime = 0;
  std::uint32_t outputWidth = 0;
  std::uint32_t outputHeight = 0;
};

}  // namespace tl

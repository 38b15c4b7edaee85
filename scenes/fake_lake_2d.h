#pragma once
// FakeLake2D: the lower part of the picture turned into a lake. A band of the
// picture above a horizon line is mirrored upside down below it, rippled by a
// bump map whose offsets turn with the lake's clock, and tinted, strongest at
// the near edge, fading towards the horizon and over a thin band above it.
// The lake belongs to the background: the slide's layers are drawn over it.
//
// The ripples are a two-channel signed picture (V8U8 or V16U16; as a file, a
// DDS of that format) among the project's GUID pictures under the bump id.
// Without one, or with a picture of another format, the reflection is drawn
// without ripples.
//
// Stored form (after its header; version 2): from version 2 tiling, speed,
// horizon, wave strength, tint strength, tint falloff (ReadUInt, applied),
// normal amplitude, band height (ReadUInt), reflection size (ReadInt), tint
// colour (ReadULong); in every version the bump id (GUID string), bump name
// (ReadString) and bump flag (ReadBool); then the DS_2D_Light section.
//
// Settings that would break the lake are held within bounds when it is
// prepared, while the stored values stay as read: a horizon of at most 99
// (a lake of some height), a tint of opacity 0 to 1, a reflection of 128 to
// 2048 pixels square.

#include <array>
#include <cstdint>
#include <memory>

#include "archive/guid.h"
#include "archive/primitives.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "scenes/ds_2d_light.h"

namespace tl {

// How the lake looks, fixed when it is prepared.
struct LakeLook {
  float tiling = 1.0f;           // the bump pair's far coordinate
  std::uint32_t bandHeight = 7;  // picture pixels of the tint band above the horizon
  gpu::Argb tintNear = 0;        // the tint at the lake's near (bottom) edge
  gpu::Argb tintHorizon = 0;     // at the horizon
  gpu::Argb tintClear = 0;       // at the band's top: the tint's colour, no opacity
};

// The lake's geometry in picture pixels: the mesh (two triangles: top-left,
// bottom-left, bottom-right and top-left, bottom-right, top-right), the tint
// quad (bottom-left, top-left, bottom-right, top-right) and the band quad
// (top-left, bottom-left, top-right, bottom-right), each a strip.
struct LakeShape {
  std::array<DX_V::PTT, 6> mesh{};
  std::array<DX_V::PC, 4> tint{};
  std::array<DX_V::PC, 4> band{};
  float horizon = 0;     // y of the horizon
  float bandHeight = 0;  // h, whole pixels
};

// The lake over a width × height picture whose lowest `split` of the height
// is water, mirroring the `split` of the picture above the horizon.
LakeShape ShapeLake(float width, float height, float split, const LakeLook& look);

// The bump-environment matrix at the lake's phase p: 0.04 × the rotation by
// 4.5 × p radians, as (00, 01, 10, 11).
std::array<float, 4> LakeBumpMatrix(float phase);

class FakeLake2D final : public DS_2D_Light {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"FakeLake2D";
  // A horizon setting of 100 gives a lake of no height (and the band's
  // height 0 ÷ 0); above it the lake would rise over the picture's bottom.
  static constexpr std::uint32_t kLowestHorizon = 99;
  // 125 × 0.008 is full opacity.
  static constexpr std::uint32_t kStrongestTint = 125;
  static constexpr std::int32_t kLargestReflection = 4;  // 2048 pixels square
  static constexpr std::uint32_t kReflectionBase = 128;

  FakeLake2D();
  ~FakeLake2D() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void CreateDeviceResources(ScreenContext& screen) override;
  void RestoreDeviceResources(ScreenContext& screen) override;
  void RenderBackground(ScreenContext& screen, bool clearOnly) override;
  void Advance(ScreenContext& screen, float time) override;
  bool NeedsSceneTexture() const override;
  void OnPictureChanged() override;

  // The settings as the lake uses them (within their bounds).
  float Split() const;
  float NearTintOpacity() const;
  float HorizonTintOpacity() const;
  std::uint32_t ReflectionEdge() const;
  LakeLook LookFromSettings() const;

  const LakeShape& Shape() const { return shape; }
  const std::shared_ptr<gpu::Texture>& ReflectionTexture() const { return reflectionTexture; }
  const std::shared_ptr<gpu::Texture>& BumpTexture() const { return bumpTexture; }
  const std::array<float, 4>& BumpMatrix() const { return bumpMatrix; }

  MediaSpeedParam speed;                       // scale 0.02: the ripples' clock
  UINTSclaleTo<float> tiling;                  // scale 0.01
  UINTSclaleTo<float> horizon;                 // scale −0.005, offset 0.5: the split s
  UINTSclaleTo<float> waveStrength;            // stored only
  UINTSclaleTo<float> tintStrength;            // scale 0.008: the near edge's opacity
  UINTSclaleTo<float> tintFalloff;             // scale 0.01: the horizon's opacity is near × (1 − falloff)
  MediaParamT<std::uint32_t> normalAmplitude;  // stored only
  MediaParamT<std::uint32_t> bandHeight;
  MediaParamT<std::int32_t> reflectionSize;  // the reflection is 128 × 2^value pixels square
  MediaColor tintColor;                      // red in the lowest byte, then green, then blue
  Guid bumpId;
  ds_string bumpName;  // stored for the authoring tool
  Flag bumpFlag = true;

 private:
  // The picture resampled to the reflection's size.
  void MakeReflection(ScreenContext& screen);
  // The lake's geometry for the loaded picture, written into its buffers.
  void PlaceLake();
  // The stage and draw of the rippled reflection, then the tints.
  void DrawRipples(gpu::Device& device);
  void DrawTints(gpu::Device& device);

  std::shared_ptr<gpu::Texture> reflectionTexture;
  DS_SimpleMesh<DX_V::PC> tintQuad;
  DS_SimpleMesh<DX_V::PC> bandQuad;
  DS_SimpleMesh<DX_V::PTT> lakeMesh;
  std::shared_ptr<gpu::Texture> bumpTexture;
  std::array<float, 4> bumpMatrix{};
  LakeLook look;
  std::uint32_t preparedReflectionEdge = kReflectionBase;
  LakeShape shape;
};

}  // namespace tl

#pragma once
// DS_FlameLight: a scene whose picture burns. A fire effect (the fire layer's
// "AsEffect" technique) is drawn on a band over the lower part of the picture
// as part of the background, and the finished frame (picture, fire and every
// layer) is then shown through a drifting bump-map distortion, like air
// shimmering over heat. Either half can be switched off.
//
// With the distortion on, the scene needs the frame offscreen: the slide
// starts offscreen drawing before the background and FinishFrame's
// distortion pass is the only draw of the frame onto the back buffer. The
// distortion is on while "distortion enabled" is not 0 and its effect was
// loaded; a missing effect sets it to 0 for the scene's life.
//
// Stored form (after its header; version 2): fire enabled ReadInt, distortion
// enabled ReadInt, flame offset ReadUInt, (version 1: the fire's speed
// ReadUInt), the bump picture and effect links, speed, strength and bump
// scale ReadUInt (applied), (version 1: two picture links, discarded;
// version 2: a DS_FireFX item, whose settings the fire takes), then the
// DS_2D_Light section with its own header.

#include <cstdint>
#include <memory>

#include "document/file_link.h"
#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"
#include "layers/effects/fire_fx.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "scenes/ds_2d_light.h"

namespace tl {

// The finishing pass of the flame scene: the frame drawn through effect 63.
struct FlameDistortion {
  FlameDistortion();

  // The distortion clock to scene time `time` and the effect's parameters.
  void Advance(float time);

  DS_SimpleMesh<DX_V::PT> geometry;  // over the picture, (0, 0) to (W, H)
  DS_ImageFileLink bumpPicture;
  DS_HLSLEffectFile effectFile;
  MediaSpeedParam speed;          // scale 0.001: the bump map's drift
  UINTSclaleTo<float> strength;   // scale 0.002
  UINTSclaleTo<float> bumpScale;  // scale −0.009, offset 1: the bump map's tiling
  std::shared_ptr<gpu::Effect> effect;
  std::shared_ptr<gpu::Texture> bumpTexture;
  float aspect = 1.0f;  // H ÷ W of the picture
};

class DS_FlameLight final : public DS_2D_Light {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_FlameLight";
  static constexpr std::int64_t kFirePatternId = 7;
  static constexpr std::int64_t kNoiseId = 8;
  static constexpr std::int64_t kBumpId = 62;
  static constexpr std::int64_t kDistortionEffectId = 63;

  DS_FlameLight();
  ~DS_FlameLight() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void CreateDeviceResources(ScreenContext& screen) override;
  void RestoreDeviceResources(ScreenContext& screen) override;
  void FinishFrame(ScreenContext& screen) override;
  void RenderBackground(ScreenContext& screen, bool clearOnly) override;
  void Advance(ScreenContext& screen, float time) override;
  bool NeedsSceneTexture() const override;
  void OnPictureChanged() override;

  // Whether the frame is drawn through the distortion.
  bool DistortionOn() const { return distortionEnabled.Value() != 0 && distortion.effect != nullptr; }
  // The fire band's top and bottom in picture pixels.
  float BandTop() const;
  float BandBottom() const;

  MediaParamT<std::int32_t> fireEnabled;
  MediaParamT<std::int32_t> distortionEnabled;
  MediaParamT<std::uint32_t> flameOffset;  // lowers the band by 0.5 % of the picture's height a unit
  std::unique_ptr<DS_FireFX> fire;
  FlameDistortion distortion;
  DS_SimpleMesh<DX_V::PT> fireQuad;

 private:
  // The band and the distortion's quad for the loaded picture.
  void PlaceQuads();
};

}  // namespace tl

#pragma once
// DS_GlowEffectCtrl: an effect particle layer whose sprites glow. Its run-time
// object (DS_GlowingObj) gathers the glow shapes of all particles in an
// offscreen target, combines that target with the picture drawn below the
// layer in the glow colour and strength, and draws the sprites on top.
//
// glowColor is 0x00BBGGRR (the lowest byte red); glowStrength derives
// value × 0.01 (100 gives 1.0).
//
// Stored form (its header, version 1): glowColor ReadULong, glowStrength
// ReadUInt, then the DS_FXParticleSystemCtrl level.

#include <array>
#include <cstdint>
#include <memory>

#include "layers/particles/fx_particle_system_ctrl.h"
#include "params/media_color.h"
#include "params/scaled_param.h"

namespace tl {

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_GlowEffectCtrl";
  static constexpr float kStrengthScale = 0.01f;
  static constexpr std::uint32_t kDefaultStrength = 100;

  ~DS_GlowEffectCtrl() override;

  // Every version stores the same fields.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // The effect, then glowTexture from overlayImage and spriteTexture from
  // spriteImage: the first frame of each (none for a link without a path).
  void LoadResources(DS_DocResManager* store) override;
  // Runs every frame before the particles move; nothing here.
  virtual void FrameHook() {}
  // A DS_GlowingObj over a copy of the layer. Its pictures are links only:
  // glow layers have no version-1 picture data to convert.
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;

  // The glow colour as (red, green, blue) ÷ 255 and the derived strength.
  std::array<float, 4> BlendColor() const;

  MediaColor glowColor;
  UINTSclaleTo<float> glowStrength;
  std::shared_ptr<gpu::Texture> glowTexture;    // run-time only
  std::shared_ptr<gpu::Texture> spriteTexture;  // run-time only

 protected:
  DS_GlowEffectCtrl();
  DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other);

  // The first texture of the picture `link` names; none for an empty path or
  // without a store.
  static std::shared_ptr<gpu::Texture> FirstTexture(DS_DocResManager* store, const DS_ImageFileLink& link);
};

}  // namespace tl

/*
 * Keeps the glow colour and strength and stores them ahead of the effect layer's level. It loads
 * the effect and two textures when resources load. CreateObject passes a clone to a DS_GlowingObj,
 * which draws with BlendColor and the textures.
 */
#include "layers/particles/glow_effect_ctrl.h"

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "layers/particles/glowing_obj.h"

namespace tl {

DS_GlowEffectCtrl::DS_GlowEffectCtrl() {
  // With scale 0.01 and no offset, the default 100 derives 1.0.
  glowStrength.SetScaleAndOffset(kStrengthScale, 0.0f);
  glowStrength.SetValue(kDefaultStrength);
}

DS_GlowEffectCtrl::DS_GlowEffectCtrl(const DS_GlowEffectCtrl& other) = default;
DS_GlowEffectCtrl::~DS_GlowEffectCtrl() = default;

void DS_GlowEffectCtrl::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  glowColor.ReadRaw(stream);
  glowStrength.ReadAndSet(stream);
  DS_FXParticleSystemCtrl::ReadLevel(stream);
}

void DS_GlowEffectCtrl::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_GlowEffectCtrl::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  glowColor.Write(stream);
  glowStrength.Write(stream);
  DS_FXParticleSystemCtrl::WriteLevel(stream);
}

std::shared_ptr<gpu::Texture> DS_GlowEffectCtrl::FirstTexture(DS_DocResManager* store, const DS_ImageFileLink& link) {
  // An empty path gives null without asking the store. A picture with no textures also gives null.
  if (store == nullptr || link.Path().empty()) return nullptr;
  const TextureSet& set = store->GetTextureSet(link.Value());
  return set.textures.empty() ? nullptr : set.textures.front().texture;
}

void DS_GlowEffectCtrl::LoadResources(DS_DocResManager* store) {
  DS_FXParticleSystemCtrl::LoadResources(store);
  glowTexture = FirstTexture(store, overlayImage);
  spriteTexture = FirstTexture(store, spriteImage);
}

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::CreateObject(ScreenContext& screen) const {
  // Clone makes a layer of this layer's own class, a glow layer.
  std::unique_ptr<DS_GlowEffectCtrl> copy(static_cast<DS_GlowEffectCtrl*>(Clone().release()));
  return std::make_unique<DS_GlowingObj>(screen, std::move(copy));
}

std::array<float, 4> DS_GlowEffectCtrl::BlendColor() const {
  const std::uint32_t bgr = glowColor.Value();
  // For 0x00FF8000 this gives red 0, green 128 ÷ 255 ≈ 0.502 and blue 1.0.
  return {static_cast<float>(bgr & 0xFFu) / 255.0f, static_cast<float>((bgr >> 8) & 0xFFu) / 255.0f,
          static_cast<float>((bgr >> 16) & 0xFFu) / 255.0f, glowStrength.Derived()};
}

}  // namespace tl

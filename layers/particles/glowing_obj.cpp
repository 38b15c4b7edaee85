#include "layers/particles/glowing_obj.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "drawing/ds_abrender.h"
#include "drawing/picture_quad.h"
#include "drawing/screen_context.h"
#include "drawing/screen_view.h"
#include "drawing/sprite_batch.h"
#include "layers/particles/glow_effect_ctrl.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {
// The sprites' own aspect plays no part: the glow layers set both half
// extents of their particles themselves.
constexpr float kParticleAspect = 1.0f;
constexpr gpu::Argb kNoGlow = 0x00000000;
}  // namespace

DS_GlowingObj::DS_GlowingObj(ScreenContext& screen, std::unique_ptr<DS_GlowEffectCtrl> layerCopy)
    : DS_ABObj(std::move(layerCopy)), glowLayer_(static_cast<DS_GlowEffectCtrl*>(layer.get())) {
  if (glowLayer_ == nullptr) throw std::invalid_argument("a glowing object needs its layer copy");
  glowLayer_->SetSceneSize(screen.metrics);
  Attach(screen.device, *glowLayer_, kParticleAspect);
  glowLayer_->LoadResources(screen.store);
  glowTarget_.CreatePair(screen.device, kGlowTargetSize, kGlowTargetSize);
}

DS_GlowingObj::~DS_GlowingObj() = default;

bool DS_GlowingObj::UsesBackground() const { return glowLayer_->effect != nullptr; }

void DS_GlowingObj::Advance(ScreenContext& screen, float time) {
  glowLayer_->SetSceneSize(screen.metrics);
  glowLayer_->FrameHook();
  MoveParticles(time);
  BuildGeometry();
}

void DS_GlowingObj::Render(ScreenContext& screen, DS_ABRender& scene) {
  gpu::Effect* effect = glowLayer_->effect.get();
  if (effect == nullptr || screen.device == nullptr) return;
  gpu::Device& device = *screen.device;
  // The effect draws all indexed triangles at once: only the sprites within
  // the fill limit, and no more than one run of 16-bit indices reaches.
  indexedPrimitiveCount = std::min(FilledSprites(), kMaxSpritesPerBatch) * kTrianglesPerSprite;

  // 1. to 5. The glow shapes, gathered with maximum blending. A glow target
  // that could not be made gathers nothing (and must not clear the scene).
  // Texture2 still names the glow target from the frame before (parameters
  // stay on the effect): the target must not be read while drawn into.
  effect->SetTexture("Texture1", glowLayer_->glowTexture);
  effect->SetTexture("Texture2", nullptr);
  effect->SetTechnique("Blend_Max");
  if (glowTarget_.IsUsable()) {
    glowTarget_.BeginPair(&device);
    scene.PushTarget(screen, glowTarget_, kPositionOffscreen);
    device.Clear(gpu::ClearFlags::Target, kNoGlow, 1.0f);
    scene.DrawSpritesWithEffect(screen, *this, *effect);
    glowTarget_.EndPair(&device);
    scene.PopTarget(screen);
  }
  // 6. to 9. The picture so far and the glow, over the whole picture area.
  effect->SetTechnique(glowLayer_->blendMode.Value() == 1 ? "Blend_Screen" : "Blend_Normal");
  const std::array<float, 4> blendColor = glowLayer_->BlendColor();
  effect->SetFloatArray("BlendColor", blendColor);
  effect->SetTexture("Texture1", scene.SceneSoFar());
  effect->SetTexture("Texture2", glowTarget_.CurrentTexture());
  scene.DrawQuadWithEffect(screen, scene.BackgroundQuad(), *effect);
  // 10. The sprites on top.
  effect->SetTechnique("Common");
  effect->SetTexture("Texture1", glowLayer_->spriteTexture);
  scene.DrawSpritesWithEffect(screen, *this, *effect);
}

}  // namespace tl

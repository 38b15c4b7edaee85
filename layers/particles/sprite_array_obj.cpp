#include "layers/particles/sprite_array_obj.h"

#include <stdexcept>
#include <utility>

#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/screen_context.h"
#include "layers/particles/particle_system_ctrl.h"

namespace tl {

DS_SpriteArrayObj::DS_SpriteArrayObj(ScreenContext& screen, std::unique_ptr<DS_ParticleSystemCtrl> layerCopy)
    : DS_ABObj(std::move(layerCopy)) {
  // 1.
  if (layer == nullptr) throw std::invalid_argument("a sprite array needs its layer copy");
  DS_ParticleSystemCtrl& copy = static_cast<DS_ParticleSystemCtrl&>(Layer());
  copy.SetSceneSize(screen.metrics);
  // 2.
  if (const TextureSet* picture = copy.ResolveSpritePicture(screen.store)) TakePicture(*picture);
  // 3.
  Attach(screen.device, copy, pictureAspect);
  // 4.
  if (!copy.overlayImage.Path().empty() && screen.store != nullptr) {
    const TextureSet& overlay = screen.store->GetTextureSet(copy.overlayImage.Value());
    if (!overlay.textures.empty()) overlayTexture = overlay.textures.front().texture;
  }
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

void DS_SpriteArrayObj::Render(ScreenContext& screen, DS_ABRender& scene) { scene.DrawSpriteArray(screen, Batch()); }

SpriteBatch DS_SpriteArrayObj::Batch() const {
  return SpriteBatch{
      vertexBuffer, indexBuffer, FilledSprites(), CurrentFrameTexture(), overlayTexture, props->blendMode.Value(),
      worldMatrix};
}

void DS_SpriteArrayObj::Advance(ScreenContext& screen, float time) {
  props->SetSceneSize(screen.metrics);
  // 1.
  MoveParticles(time);
  // 2.
  const bool changed = AdvanceFrame(props->scaledTime);
  // 3.
  if (props->redrawOnFrameChangeOnly.Value() == 0 || changed) BuildGeometry();
}

void DS_SpriteArrayObj::UpdateLayout(const ScreenContext& screen) {
  props->SetSceneSize(screen.metrics);
  props->UpdateLayoutFromFractions();
}

bool DS_SpriteArrayObj::HitTest(Point point) {
  return props->HitTest(static_cast<float>(point.x), static_cast<float>(point.y));
}

}  // namespace tl

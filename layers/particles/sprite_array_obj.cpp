#include "layers/particles/sprite_array_obj.h"

#include <stdexcept>
#include <utility>

#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "layers/particles/particle_system_ctrl.h"

namespace tl {

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> layerCopy)
    : DS_ABObj(std::move(layerCopy)) {
  // 1.
  if (layer == nullptr) throw std::invalid_argument("a sprite array needs its layer copy");
  DS_ParticleSystemCtrl& copy = static_cast<DS_ParticleSystemCtrl&>(Layer());
  // 2.
  if (const TextureSet* picture = copy.ResolveSpritePicture()) TakePicture(*picture);
  // 3.
  Attach(copy, pictureAspect);
  // 4.
  if (!copy.overlayImage.Path().empty() && currentResourceManager != nullptr) {
    const TextureSet& overlay = currentResourceManager->GetTextureSet(copy.overlayImage.Value());
    if (!overlay.textures.empty()) overlayTexture = overlay.textures.front().texture;
  }
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

void DS_SpriteArrayObj::Render(DS_ABRender& scene) { scene.DrawSpriteArray(*this); }

void DS_SpriteArrayObj::Advance(float time) {
  // 1.
  MoveParticles(time);
  // 2.
  const bool changed = AdvanceFrame(props->scaledTime);
  // 3.
  if (props->redrawOnFrameChangeOnly.Value() == 0 || changed) BuildGeometry();
}

void DS_SpriteArrayObj::UpdateLayout() { props->UpdateLayoutFromFractions(); }

bool DS_SpriteArrayObj::HitTest(Point point) {
  return props->HitTest(static_cast<float>(point.x), static_cast<float>(point.y));
}

}  // namespace tl

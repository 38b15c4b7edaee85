/*
 * Reads and writes the effect layer's level (its header, effectLink, then the DS_BaseSpriteProp
 * level). When resources load, it resolves the link to a shared effect through the resource store.
 */
#include "layers/particles/fx_particle_system_ctrl.h"

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "platform/gpu/effect.h"

namespace tl {

DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl() = default;
DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl& other) = default;
DS_FXParticleSystemCtrl::~DS_FXParticleSystemCtrl() = default;

void DS_FXParticleSystemCtrl::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  effectLink.ReadRaw(stream);
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_FXParticleSystemCtrl::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_FXParticleSystemCtrl::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  effectLink.Write(stream);
  DS_BaseSpriteProp::WriteLevel(stream);
}

void DS_FXParticleSystemCtrl::LoadResources(DS_DocResManager* store) {
  // Without a store, effect becomes null, so this layer releases any effect it held before.
  effect = store != nullptr ? store->GetEffect(effectLink.Value()) : nullptr;
}

}  // namespace tl

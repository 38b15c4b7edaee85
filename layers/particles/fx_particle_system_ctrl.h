#pragma once
// DS_FXParticleSystemCtrl: a particle layer that draws its sprites through a
// compiled effect. The effect is named by a link and made by the resource
// store when the layer's run-time object loads its resources; the layer
// copy then holds one counted reference to it.
//
// Stored form (its header, version 1): effectLink in the link form (path,
// stamp), then the DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "archive/iof_stream.h"
#include "document/file_link.h"
#include "layers/particles/particle_system_ctrl.h"

namespace tl {

namespace gpu {
class Effect;
}

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_FXParticleSystemCtrl";

  ~DS_FXParticleSystemCtrl() override;

  // Every version stores the same fields.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  // Its header, then ReadItem.
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // effect = the store's effect for effectLink (null without a store or when
  // it cannot be made), replacing the one held before.
  virtual void LoadResources(DS_DocResManager* store);

  DS_HLSLEffectFile effectLink;
  std::shared_ptr<gpu::Effect> effect;  // run-time only

 protected:
  DS_FXParticleSystemCtrl();
  DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl& other);
};

}  // namespace tl

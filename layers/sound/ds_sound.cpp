#include "layers/sound/ds_sound.h"

#include <utility>

namespace tl {

DS_Sound::DS_Sound(std::unique_ptr<DS_Sound_Ctrl> layerCopy) : DS_ABObj(nullptr), sound_(layerCopy.get()) {
  layer = std::move(layerCopy);
}

void DS_Sound::Advance(ScreenContext& /*screen*/, float time) {
  if (active_) sound_->Advance(time);
}

void DS_Sound::SetActive(bool active) {
  if (active) {
    sound_->StartLoop();
  } else {
    sound_->StopSound();
  }
  active_ = active;
}

void DS_Sound::Notify(std::int32_t /*argument*/) { sound_->PlayOnce(); }

}  // namespace tl

#pragma once
// DS_Sound: the run-time object of a sound layer. It draws nothing; it starts
// its layer's sound as a loop when its slide becomes current, stops it when
// the slide is left, and lets the layer play its one-shots while active.

#include <cstdint>
#include <memory>

#include "layers/base/ds_abobj.h"
#include "layers/sound/ds_sound_ctrl.h"

namespace tl {

class DS_Sound final : public DS_ABObj {
 public:
  explicit DS_Sound(std::unique_ptr<DS_Sound_Ctrl> layerCopy);

  void Render(ScreenContext& /*screen*/, DS_ABRender& /*scene*/) override {}
  // While active, the layer's Advance.
  void Advance(ScreenContext& screen, float time) override;
  void UpdateLayout(const ScreenContext& /*screen*/) override {}
  // True restarts the sound as a loop from its beginning (whatever its
  // playing mode), false stops it; then the flag is kept.
  void SetActive(bool active) override;
  // Plays the sound once from its beginning.
  void Notify(std::int32_t argument) override;

  bool IsActive() const { return active_; }
  DS_Sound_Ctrl& SoundLayer() { return *sound_; }
  const DS_Sound_Ctrl& SoundLayer() const { return *sound_; }

 private:
  DS_Sound_Ctrl* sound_;  // the owned layer copy, seen as a sound layer
  bool active_ = true;
};

}  // namespace tl

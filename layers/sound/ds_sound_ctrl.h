#pragma once
// DS_Sound_Ctrl: the base of the sound layers. It holds the layer's volume,
// pan, playing mode and pause range; its run-time object is a DS_Sound.
//
// Stored section (version 2; every version has the same fields):
//   item header "DS_Sound_Ctrl", version
//   volume (UInt), pan (UInt), playMode (Int), minPause (UInt), maxPause (UInt)
//   the "DS_ABObj_Constructor" section

#include <cstdint>
#include <memory>

#include "layers/base/ds_abobj_constructor.h"
#include "params/media_param_t.h"

namespace tl {

class DS_DocResManager;

class DS_Sound_Ctrl : public DS_ABObj_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_Sound_Ctrl";
  static constexpr std::int32_t kContinuousLoop = 0;

  // Fields (stored raw), then the DS_ABObj_Constructor level.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // Clones the layer, makes a DS_Sound owning the copy, and loads the copy's
  // sound from the screen's resource store.
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;

  // Loads the sound through `store`; without a store (or sound output) the
  // layer stays silent.
  virtual void LoadSound(DS_DocResManager* store) = 0;
  // From the beginning, looping.
  virtual void StartLoop() = 0;
  virtual void StopSound() = 0;
  // From the beginning, once.
  virtual void PlayOnce() = 0;
  // Plays the one-shots of a layer that is not a continuous loop; `time` is
  // the show's time in seconds.
  virtual void Advance(float time) = 0;
  virtual std::unique_ptr<DS_Sound_Ctrl> Clone() const = 0;

  MediaParamT<std::uint32_t> volume;    // 0 to 100
  MediaParamT<std::uint32_t> pan;       // 0 (left) to 100 (right), 50 centred
  MediaParamT<std::int32_t> playMode;   // kContinuousLoop, or one-shots with pauses
  MediaParamT<std::uint32_t> minPause;  // seconds
  MediaParamT<std::uint32_t> maxPause;  // seconds

 protected:
  DS_Sound_Ctrl();
  DS_Sound_Ctrl(const DS_Sound_Ctrl&) = default;
  DS_Sound_Ctrl& operator=(const DS_Sound_Ctrl&) = default;
};

}  // namespace tl

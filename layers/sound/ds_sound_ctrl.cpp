#include "layers/sound/ds_sound_ctrl.h"

#include "archive/item.h"
#include "drawing/screen_context.h"
#include "layers/sound/ds_sound.h"

namespace tl {
namespace {

constexpr std::uint32_t kDefaultVolume = 100;
constexpr std::uint32_t kDefaultPan = 50;
constexpr std::uint32_t kDefaultMaxPause = 5;

}  // namespace

DS_Sound_Ctrl::DS_Sound_Ctrl() {
  volume.StoreRaw(kDefaultVolume);
  pan.StoreRaw(kDefaultPan);
  playMode.StoreRaw(kContinuousLoop);
  minPause.StoreRaw(0);
  maxPause.StoreRaw(kDefaultMaxPause);
}

void DS_Sound_Ctrl::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  // Every version has the same fields.
  volume.ReadRaw(stream);
  pan.ReadRaw(stream);
  playMode.ReadRaw(stream);
  minPause.ReadRaw(stream);
  maxPause.ReadRaw(stream);
  DS_ABObj_Constructor::ReadLevel(stream);
}

void DS_Sound_Ctrl::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_Sound_Ctrl::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  volume.Write(stream);
  pan.Write(stream);
  playMode.Write(stream);
  minPause.Write(stream);
  maxPause.Write(stream);
  DS_ABObj_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_ABObj> DS_Sound_Ctrl::CreateObject(ScreenContext& screen) const {
  auto sound = std::make_unique<DS_Sound>(Clone());
  sound->SoundLayer().LoadSound(screen.store);
  return sound;
}

}  // namespace tl

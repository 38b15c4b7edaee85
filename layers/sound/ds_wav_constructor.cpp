#include "layers/sound/ds_wav_constructor.h"

#include <iostream>

#include "archive/ds_string.h"
#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "platform/crt/rand.h"
#include "sound/sound_buffer.h"
#include "sound/sound_device.h"
#include "sound/sound_levels.h"
#include "sound/wav_file.h"

namespace tl {

DS_WAV_Constructor::~DS_WAV_Constructor() = default;

void DS_WAV_Constructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  waveFile.ReadRaw(stream);
  DS_Sound_Ctrl::ReadLevel(stream);
}

void DS_WAV_Constructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  waveFile.Write(stream);
  DS_Sound_Ctrl::WriteLevel(stream);
}

void DS_WAV_Constructor::LoadSound(DS_DocResManager* store) {
  // 1. The embedded bytes.
  if (store == nullptr || !SoundDevice::IsOpen()) return;
  const auto& records = store->GetFileRecords(waveFile.Value());
  if (records.empty() || !records.front().HasBytes()) return;
  // 2 to 4. Its format and samples.
  const auto wav = ParseWav(records.front().bytes);
  if (!wav) {
    std::cerr << "sound layer \"" << DiagnosticText(waveFile.Path()) << "\": " << DiagnosticText(wav.error()) << '\n';
    return;
  }
  // 5 and 6. A buffer holding them.
  auto made = SoundBuffer::Create(*wav);
  if (!made) {
    std::cerr << "sound layer \"" << DiagnosticText(waveFile.Path()) << "\": " << DiagnosticText(made.error()) << '\n';
    return;
  }
  buffer_ = std::move(*made);
  // 7.
  buffer_->SetVolume(LayerVolumeLevel(volume.Value()));
  buffer_->SetPan(LayerPanLevel(pan.Value()));
  // 8. Continuous sounds play as soon as their slide is prepared.
  if (playMode.Value() == kContinuousLoop) buffer_->PlayFromStart(SoundBuffer::kLooping);
}

void DS_WAV_Constructor::StartLoop() {
  if (buffer_) buffer_->PlayFromStart(SoundBuffer::kLooping);
}

void DS_WAV_Constructor::StopSound() {
  if (buffer_) buffer_->Stop();
}

void DS_WAV_Constructor::PlayOnce() {
  if (buffer_) buffer_->PlayFromStart(SoundBuffer::kOnce);
}

void DS_WAV_Constructor::Advance(float time) {
  if (playMode.Value() == kContinuousLoop || !(time > nextShot)) return;
  PlayOnce();
  // Signed: a minimum above the maximum gives a pause between the two.
  const double shortest = minPause.Value();
  const double longest = maxPause.Value();
  const double pause = shortest + (longest - shortest) * Rand() / kRandMax;
  nextShot = static_cast<float>(time + pause);
}

std::unique_ptr<DS_Sound_Ctrl> DS_WAV_Constructor::Clone() const { return std::make_unique<DS_WAV_Constructor>(*this); }

}  // namespace tl

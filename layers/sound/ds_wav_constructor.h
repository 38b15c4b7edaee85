#pragma once
// DS_WAV_Constructor: a sound layer playing a WAV file embedded in the
// project, as a continuous loop or as one-shots after random pauses.
//
// Stored form (outer header "DS_WAV_Constructor" version 1, read by the layer
// registry): waveFile (path, stamp), then the "DS_Sound_Ctrl" section.
//
// The sound is loaded through the screen's resource store when the run-time object
// is made. No output, no embedded bytes or a WAV that cannot be played leave
// the layer silent (the last with one line on standard error).

#include <cstdint>
#include <memory>

#include "document/file_link.h"
#include "layers/sound/ds_sound_ctrl.h"

namespace tl {

class SoundBuffer;

class DS_WAV_Constructor final : public DS_Sound_Ctrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_WAV_Constructor";

  DS_WAV_Constructor() = default;
  // A copy shares the buffer.
  DS_WAV_Constructor(const DS_WAV_Constructor&) = default;
  DS_WAV_Constructor& operator=(const DS_WAV_Constructor&) = delete;
  ~DS_WAV_Constructor() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void LoadSound(DS_DocResManager* store) override;
  void StartLoop() override;
  void StopSound() override;
  void PlayOnce() override;
  void Advance(float time) override;
  // A copy sharing this layer's buffer.
  std::unique_ptr<DS_Sound_Ctrl> Clone() const override;

  // Empty until loaded.
  const std::shared_ptr<SoundBuffer>& Buffer() const { return buffer_; }

  DS_FileLink3 waveFile;
  float nextShot = 0.0f;  // show time of the next one-shot, seconds

 private:
  std::shared_ptr<SoundBuffer> buffer_;
};

}  // namespace tl

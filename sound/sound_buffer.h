#pragma once
// SoundBuffer: one sound's samples, converted for the sound output, with its
// own volume and pan, played once or looping on a channel of the mixer.
//
//   auto buffer = SoundBuffer::Create(wav);      // fails without an output
//   if (buffer) {
//     (*buffer)->SetVolume(LayerVolumeLevel(volume));
//     (*buffer)->SetPan(LayerPanLevel(pan));
//     (*buffer)->PlayFromStart(SoundBuffer::kLooping);
//   }
//
// Volume, pan and the output volume are applied per sample with float gains,
// so that levels far below full (-50 dB) keep their precision. Owners share a
// buffer through std::shared_ptr; the last one to let go stops it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/expected.h"
#include "sound/wav_file.h"

namespace tl {

class SoundBuffer {
 public:
  static constexpr bool kLooping = true;
  static constexpr bool kOnce = false;
  // The most converted bytes one buffer may hold: 256 MiB, about 25 minutes
  // of output; a longer sound is refused rather than exhaust memory.
  static constexpr std::uint64_t kMaxBytes = std::uint64_t{256} << 20;

  // The samples of `wav` converted for the open output; a failure when no
  // output is open, or the sound is too long or cannot be converted.
  static Expected<std::shared_ptr<SoundBuffer>> Create(const WavFile& wav);

  struct Impl;
  class Key {
    friend class SoundBuffer;
    Key() = default;
  };
  // Made by Create only.
  SoundBuffer(Key, std::unique_ptr<Impl> impl);
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Hundredths of a decibel, kSilentLevel to 0; takes effect at once, also
  // while playing.
  void SetVolume(std::int32_t level);
  std::int32_t Volume() const;
  // Hundredths of a decibel, -10000 (left only) to 10000 (right only).
  void SetPan(std::int32_t level);
  std::int32_t Pan() const;

  // Plays from the first frame, once or looping, whether it was playing or
  // not. False when no channel could play it (the output was closed).
  bool PlayFromStart(bool looping);
  void Stop();
  bool IsPlaying() const;

  // The converted size in bytes.
  std::size_t Size() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tl

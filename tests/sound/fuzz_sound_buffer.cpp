// Feeds arbitrary bytes to a sound layer's sound as it is made: our WAV
// reader, then SDL's converter turning the checked samples into the output's
// format (the mixer then only mixes those). Any crash, sanitizer report or hang
// is a fault, and so is a sound that is not whole output frames within the
// buffer limit.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/sound_buffer.h"
#include "sound/sound_device.h"
#include "sound/wav_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  if (!tl::SoundDevice::Open()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto wav = tl::ParseWav(std::span<const std::uint8_t>(data, size));
  if (!wav) return 0;
  const auto buffer = tl::SoundBuffer::Create(*wav);
  if (!buffer) return 0;
  constexpr std::size_t kFrameBytes = tl::SoundDevice::kOutputChannels * tl::SoundDevice::kOutputSampleBytes;
  const std::size_t bytes = (*buffer)->Size();
  if (bytes == 0 || bytes % kFrameBytes != 0 || bytes > tl::SoundBuffer::kMaxBytes) std::abort();
  return 0;
}

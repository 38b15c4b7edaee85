// Feeds arbitrary bytes to the WAV reader. Any crash, sanitizer report, or
// samples outside the input or not in whole frames is a fault.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto wav = tl::ParseWav(bytes);
  if (!wav) return 0;
  const auto& format = wav->format;
  if (wav->data.empty() || format.blockAlign == 0 || wav->data.size() % format.blockAlign != 0) std::abort();
  if (wav->data.data() < data || wav->data.data() + wav->data.size() > data + size) std::abort();
  if (format.channels < 1 || format.channels > tl::kMaxWaveChannels) std::abort();
  if (format.samplesPerSec < tl::kMinWaveRate || format.samplesPerSec > tl::kMaxWaveRate) std::abort();
  return 0;
}

#pragma once
// A RIFF "WAVE" file read from bytes that may be damaged: the wave format of its
// "fmt " chunk and the samples of its "data" chunk.
//
//   const auto wav = ParseWav(record.bytes);
//   if (!wav) report wav.error();   // nothing to play
//   else use wav->format and wav->data (a view into `bytes`, whole frames only)
//
// Everything is bounded by the bytes that exist: a chunk whose stated size runs
// past the end of its RIFF chunk (or of the file) ends there, odd-sized chunks
// are followed by their pad byte, and a "fmt " chunk shorter than the 18 bytes
// of the full format gives the bytes it has (the extra size is then 0). The
// first RIFF chunk of form "WAVE" at the top level counts, and within it the
// first "fmt " and the first "data" chunk, in whatever order they come.
//
// Accepted: integer PCM of 8 (unsigned), 16, 24 or 32 bits and 32-bit float,
// as plain formats or in the extensible form, 1 to 8 channels, 100 to 200,000
// frames per second, a block alignment of exactly one frame, and at least one
// whole frame of data. Anything else is refused with a reason.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/expected.h"

namespace tl {

// The wave format as stored: the first 18 bytes of the "fmt " chunk.
struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
};

inline constexpr std::uint16_t kWaveFormatPcm = 0x0001;
inline constexpr std::uint16_t kWaveFormatFloat = 0x0003;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

inline constexpr std::uint32_t kMinWaveRate = 100;
inline constexpr std::uint32_t kMaxWaveRate = 200000;
inline constexpr std::uint16_t kMaxWaveChannels = 8;

// How one sample is stored (little-endian).
enum class SampleFormat { Unsigned8, Signed16, Signed24, Signed32, Float32 };

struct WavFile {
  WaveFormat format;
  SampleFormat sampleFormat = SampleFormat::Signed16;
  std::span<const std::uint8_t> data;  // a whole number of frames

  std::size_t FrameCount() const { return data.size() / format.blockAlign; }
};

Expected<WavFile> ParseWav(std::span<const std::uint8_t> bytes);

}  // namespace tl

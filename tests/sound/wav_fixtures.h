#pragma once
// WAV files made in the tests: tones and silences in every sample format, and
// the pieces (chunks, formats) to build damaged files from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/wav_file.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;

struct WavShape {
  SampleFormat sample = SampleFormat::Signed16;
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  bool extensible = false;
};

// Interleaved samples, each channel the same, in [-1, 1].
using Signal = std::vector<float>;

// A sine of `hz` for `seconds` at `amplitude` (whole periods where the length allows).
Signal Tone(const WavShape& shape, double hz, double seconds, double amplitude = 0.5);
Signal Silence(const WavShape& shape, double seconds);
Signal Joined(Signal a, const Signal& b);

// The "data" body of `signal` in the shape's sample format.
Bytes EncodeSamples(const WavShape& shape, const Signal& signal);
// The "fmt " body: 16 (PCM), 18 or 40 (extensible) bytes as the shape needs,
// or `size` bytes cut from or padded to that.
Bytes FormatBody(const WavShape& shape, std::optional<std::size_t> size = std::nullopt);
// A chunk: id, stated size (the body's unless given), body, pad byte when odd.
Bytes Chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> statedSize = std::nullopt,
            bool pad = true);
// "RIFF", its size (the content's unless given), "WAVE", then the chunks.
Bytes RiffWave(const std::vector<Bytes>& chunks, std::optional<std::uint32_t> statedSize = std::nullopt);
// A complete file: "fmt " then "data".
Bytes WavBytes(const WavShape& shape, const Signal& signal);

// A file whose format chunk (18 bytes) states these fields, with 64 bytes of data.
struct FormatFields {
  std::uint16_t tag = kWaveFormatPcm;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t blockAlign = 2;
  std::uint16_t bits = 16;
};
Bytes WavWithFields(const FormatFields& fields);

// Headers the WAV reader refuses, among them those a library would divide by
// (no channels, a block alignment of 0), each with a short name for a file.
struct RefusedWav {
  std::string name;
  Bytes bytes;
};
std::vector<RefusedWav> RefusedWavHeaders();

}  // namespace tl::test

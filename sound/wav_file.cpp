/*
 * Parses a RIFF WAVE file held in memory into its format and the whole frames of its sound data.
 * ForEachChunk walks the chunks twice: at the top level to find the RIFF chunk of form WAVE, then
 * inside it for the first "fmt " and "data" chunks. The format fields are read little-endian, and
 * an extensible format is resolved to its sub-format's tag. The sample format, channel count, rate
 * and block alignment are then checked before the data is cut to whole frames.
 */
#include "sound/wav_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tl {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kChunkHeaderSize = 8;  // four-character id, 32-bit size
constexpr std::size_t kFormTypeSize = 4;
constexpr std::size_t kPcmFormatSize = 16;  // the format without its extra size
constexpr std::size_t kFullFormatSize = 18;
// The extensible form: valid bits (2), channel mask (4), sub-format GUID (16).
constexpr std::size_t kExtensibleFormatSize = kFullFormatSize + 22;
constexpr std::size_t kSubFormatOffset = kFullFormatSize + 6;
// The sub-format GUID of a wave format tag: the tag, then these 14 bytes.
constexpr std::array<std::uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian. Neither reader checks bounds: the caller keeps at + 1 (at + 3 for U32) inside
// `bytes`.
std::uint16_t U16(Bytes bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
std::uint32_t U32(Bytes bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
// Reads id.size() bytes from `at`. ForEachChunk's eight-byte header guarantees the four bytes of a
// chunk id.
bool IsId(Bytes bytes, std::size_t at, std::string_view id) {
  return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

struct Chunk {
  std::size_t idAt = 0;
  Bytes body;  // clamped to the bytes of its parent
};

// The chunks of `area` in order. A chunk whose size runs past the area ends
// with it and is the last one; an odd size is followed by a pad byte.
template <class Visit>
void ForEachChunk(Bytes area, Visit visit) {
  std::size_t at = 0;
  // `at` never passes the end, because a next offset at or past it returns below; a tail shorter
  // than a header is ignored.
  while (area.size() - at >= kChunkHeaderSize) {
    const std::uint64_t stated = U32(area, at + 4);
    const std::size_t bodyAt = at + kChunkHeaderSize;
    // For example, a 100-byte area with a chunk at 80 stating 50 bytes gives a body at 88 of only
    // 12 bytes.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(stated, area.size() - bodyAt));
    // A visitor returning false ends the walk.
    if (!visit(Chunk{at, area.subspan(bodyAt, length)}, area)) return;
    // Computed in 64 bits, so a stated size near 2^32 cannot wrap. A stated 7 advances 8 bytes.
    const std::uint64_t next = bodyAt + stated + (stated & 1U);
    if (next >= area.size()) return;
    at = static_cast<std::size_t>(next);
  }
}

Error Refuse(std::string why) { return Error{"WAV file: " + std::move(why)}; }

std::optional<SampleFormat> SampleFormatOf(std::uint16_t tag, std::uint16_t bits) {
  if (tag == kWaveFormatPcm) {
    switch (bits) {
      case 8:
        return SampleFormat::Unsigned8;
      case 16:
        return SampleFormat::Signed16;
      case 24:
        return SampleFormat::Signed24;
      case 32:
        return SampleFormat::Signed32;
      default:
        return std::nullopt;
    }
  }
  if (tag == kWaveFormatFloat && bits == 32) return SampleFormat::Float32;
  return std::nullopt;
}

// The format tag that an extensible format stands for, or nothing.
std::optional<std::uint16_t> ExtensibleTag(Bytes fmt, const WaveFormat& format) {
  // The extensible form needs all 40 bytes, and an extra size that covers its 22.
  if (fmt.size() < kExtensibleFormatSize || format.extraSize < kExtensibleFormatSize - kFullFormatSize) {
    return std::nullopt;
  }
  // The GUID starts at offset 24: its first two bytes are the tag, and the 14 after them must
  // match.
  if (!std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), fmt.begin() + kSubFormatOffset + 2)) {
    return std::nullopt;
  }
  return U16(fmt, kSubFormatOffset);
}

}  // namespace

Expected<WavFile> ParseWav(Bytes bytes) {
  // The RIFF chunk of form "WAVE".
  std::optional<Bytes> riff;
  ForEachChunk(bytes, [&](const Chunk& chunk, Bytes area) {
    // The body's length is checked first, so the form type read by IsId exists.
    if (IsId(area, chunk.idAt, "RIFF") && chunk.body.size() >= kFormTypeSize && IsId(chunk.body, 0, "WAVE")) {
      riff = chunk.body.subspan(kFormTypeSize);
      return false;
    }
    return true;
  });
  if (!riff) return Refuse("no RIFF chunk of form WAVE");

  std::optional<Bytes> fmt;
  std::optional<Bytes> data;
  ForEachChunk(*riff, [&](const Chunk& chunk, Bytes area) {
    if (!fmt && IsId(area, chunk.idAt, "fmt ")) fmt = chunk.body;
    if (!data && IsId(area, chunk.idAt, "data")) data = chunk.body;
    // Later duplicates of either chunk are ignored; the walk stops once both are found.
    return !(fmt && data);
  });
  if (!fmt) return Refuse("no \"fmt \" chunk");
  if (!data) return Refuse("no \"data\" chunk");
  // Sixteen bytes cover every field read below, the last being bits per sample at offset 14.
  if (fmt->size() < kPcmFormatSize) {
    return Refuse("\"fmt \" chunk of " + std::to_string(fmt->size()) + " bytes, too short for a format");
  }

  WavFile wav;
  WaveFormat& format = wav.format;
  format.formatTag = U16(*fmt, 0);
  format.channels = U16(*fmt, 2);
  format.samplesPerSec = U32(*fmt, 4);
  format.avgBytesPerSec = U32(*fmt, 8);
  format.blockAlign = U16(*fmt, 12);
  format.bitsPerSample = U16(*fmt, 14);
  // The extra size is read only when the chunk holds it.
  if (fmt->size() >= kFullFormatSize) format.extraSize = U16(*fmt, 16);

  std::uint16_t tag = format.formatTag;
  if (tag == kWaveFormatExtensible) {
    const auto inner = ExtensibleTag(*fmt, format);
    if (!inner) return Refuse("extensible format without a known sub-format");
    tag = *inner;
  }
  const auto sampleFormat = SampleFormatOf(tag, format.bitsPerSample);
  if (!sampleFormat) {
    return Refuse("format tag " + std::to_string(tag) + " with " + std::to_string(format.bitsPerSample) +
                  " bits per sample is not integer PCM of 8, 16, 24 or 32 bits nor 32-bit float");
  }
  wav.sampleFormat = *sampleFormat;
  if (format.channels < 1 || format.channels > kMaxWaveChannels) {
    return Refuse(std::to_string(format.channels) + " channels");
  }
  if (format.samplesPerSec < kMinWaveRate || format.samplesPerSec > kMaxWaveRate) {
    return Refuse(std::to_string(format.samplesPerSec) + " frames per second");
  }
  // For example, 2 channels of 24 bits must give 6. Channels of at least 1 and at least 8 bits
  // make this at least 1, so the modulo below never divides by zero.
  if (format.blockAlign != format.channels * (format.bitsPerSample / 8)) {
    return Refuse("block alignment " + std::to_string(format.blockAlign) + " is not one frame");
  }
  // A trailing partial frame is dropped: 1003 bytes with a block alignment of 4 keep 1000.
  const std::size_t whole = data->size() - data->size() % format.blockAlign;
  if (whole == 0) return Refuse("no whole frame of data");
  wav.data = data->first(whole);
  return wav;
}

}  // namespace tl

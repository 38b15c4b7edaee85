/*
 * Builds WAV byte images for the sound tests. Tone and Silence make interleaved float signals
 * whose frame count is seconds × rate rounded, and EncodeSamples turns them into little-endian
 * sample bytes. FormatBody writes a format chunk body, and Chunk and RiffWave wrap bodies in
 * id-and-size headers whose stated sizes and padding can be overridden to build damaged files.
 * WavBytes joins these into a whole file, while WavWithFields and RefusedWavHeaders build named
 * files with bad or unsupported header fields.
 */
#include "tests/sound/wav_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tl::test {
namespace {

// Writes the low 16 bits of v, low byte first, and drops the higher bits; this is how negative
// samples cast to uint32 are cut down to two bytes.
void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutId(Bytes& out, std::string_view id) { out.insert(out.end(), id.begin(), id.end()); }

std::uint16_t BytesPerSample(SampleFormat sample) {
  switch (sample) {
    case SampleFormat::Unsigned8:
      return 1;
    case SampleFormat::Signed16:
      return 2;
    case SampleFormat::Signed24:
      return 3;
    case SampleFormat::Signed32:
    case SampleFormat::Float32:
      return 4;
  }
  // Reached only for a value outside the listed formats.
  return 2;
}

std::uint16_t TagOf(SampleFormat sample) { return sample == SampleFormat::Float32 ? kWaveFormatFloat : kWaveFormatPcm; }

// Clamps to [-1, 1] before scaling and rounds half away from zero: 0.5 at 32767 gives 16383.5 →
// 16384, and 1.5 gives 32767.
std::int64_t Scaled(float value, double fullScale) {
  return static_cast<std::int64_t>(std::lround(std::clamp(static_cast<double>(value), -1.0, 1.0) * fullScale));
}

}  // namespace

Signal Tone(const WavShape& shape, double hz, double seconds, double amplitude) {
  // The frame count is rounded, so 0.01 s at 11025 Hz gives 110 frames; each frame repeats one
  // value on every channel.
  const auto frames = static_cast<std::size_t>(std::lround(seconds * shape.rate));
  Signal signal;
  signal.reserve(frames * shape.channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / shape.rate;
    const auto value = static_cast<float>(amplitude * std::sin(phase));
    for (std::uint16_t c = 0; c < shape.channels; ++c) signal.push_back(value);
  }
  return signal;
}

Signal Silence(const WavShape& shape, double seconds) {
  return Signal(static_cast<std::size_t>(std::lround(seconds * shape.rate)) * shape.channels, 0.0f);
}

Signal Joined(Signal a, const Signal& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes EncodeSamples(const WavShape& shape, const Signal& signal) {
  Bytes out;
  for (const float value : signal) {
    switch (shape.sample) {
      case SampleFormat::Unsigned8:
        // Unsigned 8-bit samples are centred on 128: -1 gives 1, 0 gives 128 and 1 gives 255.
        out.push_back(static_cast<std::uint8_t>(128 + Scaled(value, 127.0)));
        break;
      case SampleFormat::Signed16:
        Put16(out, static_cast<std::uint32_t>(Scaled(value, 32767.0)));
        break;
      case SampleFormat::Signed24: {
        // The cast through uint32 keeps two's complement, so a scaled -1 becomes 0xFFFFFFFF and
        // its three low bytes are written.
        const auto v = static_cast<std::uint32_t>(Scaled(value, 8388607.0));
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        break;
      }
      case SampleFormat::Signed32:
        Put32(out, static_cast<std::uint32_t>(Scaled(value, 2147483647.0)));
        break;
      case SampleFormat::Float32: {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(out, bits);
        break;
      }
    }
  }
  return out;
}

// Plain 8- and 16-bit bodies are 16 bytes, other plain formats are 18 with a zero extra size, and
// extensible ones are 40. size then truncates or zero-pads the body; for example, 14 drops the
// bits field.
Bytes FormatBody(const WavShape& shape, std::optional<std::size_t> size) {
  const std::uint16_t sampleBytes = BytesPerSample(shape.sample);
  const auto blockAlign = static_cast<std::uint16_t>(shape.channels * sampleBytes);
  Bytes out;
  Put16(out, shape.extensible ? kWaveFormatExtensible : TagOf(shape.sample));
  Put16(out, shape.channels);
  Put32(out, shape.rate);
  Put32(out, shape.rate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, static_cast<std::uint32_t>(sampleBytes * 8));
  if (shape.extensible) {
    Put16(out, 22);                                           // extra size
    Put16(out, static_cast<std::uint32_t>(sampleBytes * 8));  // valid bits
    Put32(out, shape.channels == 1 ? 0x4 : 0x3);              // channel mask
    // The sub-format identifier is the plain format tag followed by a fixed 14-byte tail.
    Put16(out, TagOf(shape.sample));                          // sub-format GUID
    const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), std::begin(tail), std::end(tail));
  } else if (shape.sample != SampleFormat::Signed16 && shape.sample != SampleFormat::Unsigned8) {
    Put16(out, 0);  // extra size, as writers of the other formats store it
  }
  if (size) out.resize(*size, 0);
  return out;
}

// The stated size defaults to the body length but can be set to any value, and the whole body is
// always written; the pad byte after an odd body is not counted in the size and can be left out.
Bytes Chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> statedSize, bool pad) {
  Bytes out;
  PutId(out, id);
  Put32(out, statedSize.value_or(static_cast<std::uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  if (pad && body.size() % 2 == 1) out.push_back(0);
  return out;
}

// Unless statedSize overrides it, the RIFF size covers "WAVE" plus every chunk as built, pad bytes
// included.
Bytes RiffWave(const std::vector<Bytes>& chunks, std::optional<std::uint32_t> statedSize) {
  Bytes content;
  PutId(content, "WAVE");
  for (const Bytes& chunk : chunks) content.insert(content.end(), chunk.begin(), chunk.end());
  return Chunk("RIFF", content, statedSize);
}

Bytes WavBytes(const WavShape& shape, const Signal& signal) {
  return RiffWave({Chunk("fmt ", FormatBody(shape)), Chunk("data", EncodeSamples(shape, signal))});
}

// Builds an 18-byte format body from raw fields with a zero extra size and the average rate
// derived as rate × blockAlign, followed by 64 data bytes.
Bytes WavWithFields(const FormatFields& fields) {
  Bytes fmt;
  Put16(fmt, fields.tag);
  Put16(fmt, fields.channels);
  Put32(fmt, fields.rate);
  Put32(fmt, fields.rate * fields.blockAlign);
  Put16(fmt, fields.blockAlign);
  Put16(fmt, fields.bits);
  Put16(fmt, 0);
  return RiffWave({Chunk("fmt ", fmt), Chunk("data", Bytes(64, 0x11))});
}

std::vector<RefusedWav> RefusedWavHeaders() {
  const WavShape mono{SampleFormat::Signed16, 1, 22050};
  const Bytes data = EncodeSamples(mono, Tone(mono, 440, 0.01));
  Bytes unknownSubFormat = FormatBody({SampleFormat::Signed16, 1, 22050, true});
  // Offset 24 is the low byte of the sub-format tag, so the identifier no longer matches the one
  // FormatBody writes.
  unknownSubFormat[24] = 0x55;
  return {
      {"no-channels", WavWithFields({.channels = 0, .blockAlign = 0})},
      {"no-channels-aligned", WavWithFields({.channels = 0, .blockAlign = 2})},
      {"nine-channels", WavWithFields({.channels = 9, .blockAlign = 18})},
      {"rate-0", WavWithFields({.rate = 0})},
      {"rate-99", WavWithFields({.rate = 99})},
      {"rate-200001", WavWithFields({.rate = 200001})},
      {"block-align-0", WavWithFields({.blockAlign = 0})},
      {"block-align-two-frames", WavWithFields({.blockAlign = 4})},
      {"bits-0", WavWithFields({.blockAlign = 0, .bits = 0})},
      {"bits-12", WavWithFields({.bits = 12})},
      {"float-64", WavWithFields({.tag = kWaveFormatFloat, .blockAlign = 8, .bits = 64})},
      {"adpcm", WavWithFields({.tag = 2, .blockAlign = 2048, .bits = 4})},
      {"extensible-unknown", RiffWave({Chunk("fmt ", unknownSubFormat), Chunk("data", data)})},
      {"short-format", RiffWave({Chunk("fmt ", FormatBody(mono, 14)), Chunk("data", data)})},
      {"no-data", RiffWave({Chunk("fmt ", FormatBody(mono))})},
      {"empty-data", RiffWave({Chunk("fmt ", FormatBody(mono)), Chunk("data", {})})},
      {"no-format", RiffWave({Chunk("data", data)})},
  };
}

}  // namespace tl::test

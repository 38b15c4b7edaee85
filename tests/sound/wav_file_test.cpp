// The WAV reader over well-formed and damaged files: what it accepts, what it
// refuses, and that nothing it returns lies outside the bytes it was given.

#include "sound/wav_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sound/wav_fixtures.h"

namespace tl::test {
namespace {

const WavShape kMono16{SampleFormat::Signed16, 1, 22050};
const WavShape kStereo16{SampleFormat::Signed16, 2, 44100};

// A duration of frames / rate makes Tone's rounded frame count exactly frames; for example 100 /
// 22050 s at 22050 Hz gives 100 frames of 2 bytes.
Bytes Samples(const WavShape& shape, std::size_t frames) {
  return EncodeSamples(shape, Tone(shape, 440.0, static_cast<double>(frames) / shape.rate));
}

// Starts from a valid mono 16-bit body and overwrites the tag, channels, both halves of the rate,
// block alignment and bits, little-endian; the average-bytes field at offset 8 keeps the mono
// 22050 value. The 64 data bytes give 64 / blockAlign frames when accepted, for example 4 for
// eight channels and 32 for rate 100.
Bytes WithFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                 std::uint16_t bits) {
  Bytes fmt = FormatBody(kMono16);
  const auto put16 = [&](std::size_t at, std::uint16_t v) {
    fmt[at] = static_cast<std::uint8_t>(v);
    fmt[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(0, tag);
  put16(2, channels);
  put16(4, static_cast<std::uint16_t>(rate));
  put16(6, static_cast<std::uint16_t>(rate >> 16));
  put16(12, blockAlign);
  put16(14, bits);
  return RiffWave({Chunk("fmt ", fmt), Chunk("data", Bytes(64, 0x11))});
}

struct Case {
  std::string name;
  Bytes bytes;
  bool accepted;
  std::size_t frames = 0;  // when accepted
};

std::vector<Case> Cases() {
  const Bytes data100 = Samples(kMono16, 100);
  const Bytes fmt = Chunk("fmt ", FormatBody(kMono16));
  // data100 is 200 bytes. Stated sizes beyond the file read only the bytes that are present. A
  // RIFF size of 4 + 24 + 8 + 20 ends after WAVE, the 24-byte format chunk, the data header and 20
  // data bytes, so 10 frames remain. A second format chunk in stereo would give 50 frames, so 100
  // shows that the first one wins.
  std::vector<Case> cases = {
      {"plain 16-bit mono", RiffWave({fmt, Chunk("data", data100)}), true, 100},
      {"16-byte format chunk", RiffWave({Chunk("fmt ", FormatBody(kMono16, 16)), Chunk("data", data100)}), true,
       100},
      {"18-byte format chunk", RiffWave({Chunk("fmt ", FormatBody(kMono16, 18)), Chunk("data", data100)}), true,
       100},
      {"14-byte format chunk", RiffWave({Chunk("fmt ", FormatBody(kMono16, 14)), Chunk("data", data100)}), false},
      {"format chunk cut by the end of the file", [&] {
         // With the format chunk placed last, the 6-byte cut falls inside its body rather than in
         // the data.
         Bytes bytes = RiffWave({Chunk("data", data100), fmt});
         bytes.resize(bytes.size() - 6);
         return bytes;
       }(),
       false},
      {"data stated beyond the file", RiffWave({fmt, Chunk("data", data100, 1'000'000)}), true, 100},
      {"data of 2^32 - 1 bytes", RiffWave({fmt, Chunk("data", data100, 0xFFFFFFFF)}), true, 100},
      {"RIFF stated beyond the file", RiffWave({fmt, Chunk("data", data100)}, 0xFFFFFFF0), true, 100},
      {"RIFF stated shorter than its data", RiffWave({fmt, Chunk("data", data100)}, 4 + 24 + 8 + 20), true, 10},
      {"data with half a frame at the end", RiffWave({fmt, Chunk("data", Bytes(201, 0))}), true, 100},
      {"data shorter than a frame", RiffWave({fmt, Chunk("data", Bytes(1, 0))}), false},
      {"empty data", RiffWave({fmt, Chunk("data", {})}), false},
      {"data before format", RiffWave({Chunk("data", data100), fmt}), true, 100},
      {"odd chunk with its pad byte", RiffWave({Chunk("LIST", Bytes(3, 7)), fmt, Chunk("data", data100)}), true,
       100},
      {"odd chunk without its pad byte",
       RiffWave({Chunk("LIST", Bytes(3, 7), std::nullopt, false), fmt, Chunk("data", data100)}), false},
      {"odd 8-bit data and a chunk after it",
       RiffWave({Chunk("fmt ", FormatBody({SampleFormat::Unsigned8, 1, 8000})), Chunk("data", Bytes(3, 128)),
                 Chunk("cue ", Bytes(4, 0))}),
       true, 3},
      {"chunk of 2^32 - 1 bytes before the format", RiffWave({Chunk("junk", Bytes(4, 0), 0xFFFFFFFF), fmt}),
       false},
      {"second format chunk ignored",
       RiffWave({fmt, Chunk("fmt ", FormatBody(kStereo16)), Chunk("data", data100)}), true, 100},
      {"no data chunk", RiffWave({fmt}), false},
      {"no format chunk", RiffWave({Chunk("data", data100)}), false},
      {"no RIFF chunk", Chunk("LIST", data100), false},
      {"RIFF of another form", Chunk("RIFF", Bytes{'A', 'V', 'I', ' ', 0, 0, 0, 0}), false},
      {"RIFF after another top-level chunk", [&] {
         // Chunk pads the 5-byte JUNK body, so the RIFF chunk that follows starts on an even
         // offset.
         Bytes bytes = Chunk("JUNK", Bytes(5, 1));
         const Bytes riff = RiffWave({fmt, Chunk("data", data100)});
         bytes.insert(bytes.end(), riff.begin(), riff.end());
         return bytes;
       }(),
       true, 100},
      {"nothing", {}, false},
      {"a chunk header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0}, false},
      {"8-bit", WavBytes({SampleFormat::Unsigned8, 2, 11025}, Tone({SampleFormat::Unsigned8, 2, 11025}, 1, 0.01)),
       true, 110},
      {"24-bit", WavBytes({SampleFormat::Signed24, 2, 48000}, Tone({SampleFormat::Signed24, 2, 48000}, 1, 0.01)),
       true, 480},
      {"32-bit integer", WavBytes({SampleFormat::Signed32, 1, 8000}, Tone({SampleFormat::Signed32, 1, 8000}, 1, 0.01)),
       true, 80},
      {"32-bit float", WavBytes({SampleFormat::Float32, 2, 32000}, Tone({SampleFormat::Float32, 2, 32000}, 1, 0.01)),
       true, 320},
      {"extensible 16-bit", WavBytes({SampleFormat::Signed16, 2, 44100, true}, Tone(kStereo16, 1, 0.01)), true,
       441},
      {"extensible float", WavBytes({SampleFormat::Float32, 1, 44100, true}, Tone({SampleFormat::Float32, 1, 44100}, 1, 0.01)),
       true, 441},
      {"extensible with a short format chunk",
       RiffWave({Chunk("fmt ", FormatBody({SampleFormat::Signed16, 1, 44100, true}, 18)), Chunk("data", data100)}),
       false},
      {"extensible with an unknown sub-format", [&] {
         // Offset 30 lies in the fixed tail after the two-byte sub-format tag at offset 24, so the
         // tag is left untouched while the identifier as a whole no longer matches.
         Bytes body = FormatBody({SampleFormat::Signed16, 1, 44100, true});
         body[30] ^= 0xFF;
         return RiffWave({Chunk("fmt ", body), Chunk("data", data100)});
       }(),
       false},
      {"ADPCM", WithFormat(2, 1, 22050, 2, 16), false},
      {"MP3 in a WAV", WithFormat(0x55, 1, 22050, 2, 16), false},
      {"12-bit PCM", WithFormat(1, 1, 22050, 2, 12), false},
      {"64-bit float", WithFormat(3, 1, 22050, 8, 64), false},
      {"16-bit float", WithFormat(3, 1, 22050, 2, 16), false},
      {"no channels", WithFormat(1, 0, 22050, 0, 16), false},
      {"nine channels", WithFormat(1, 9, 22050, 18, 16), false},
      {"eight channels", WithFormat(1, 8, 22050, 16, 16), true, 4},
      {"rate 0", WithFormat(1, 1, 0, 2, 16), false},
      {"rate 99", WithFormat(1, 1, 99, 2, 16), false},
      {"rate 100", WithFormat(1, 1, 100, 2, 16), true, 32},
      {"rate 200000", WithFormat(1, 1, 200000, 2, 16), true, 32},
      {"rate 200001", WithFormat(1, 1, 200001, 2, 16), false},
      {"block alignment of two frames", WithFormat(1, 1, 22050, 4, 16), false},
      {"block alignment 0", WithFormat(1, 1, 22050, 0, 16), false},
  };
  return cases;
}

TEST(WavFile, AcceptsAndRefusesAsDescribed) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto wav = ParseWav(c.bytes);
    ASSERT_EQ(wav.has_value(), c.accepted) << wav.error();
    if (!wav) {
      EXPECT_FALSE(wav.error().empty());
      continue;
    }
    EXPECT_EQ(wav->FrameCount(), c.frames);
    // Accepted data always holds whole frames, as the 201-byte case cut to 200 shows.
    EXPECT_EQ(wav->data.size() % wav->format.blockAlign, 0u);
  }
}

TEST(WavFile, ReadsTheFormatFields) {
  const WavShape shape{SampleFormat::Signed24, 2, 48000};
  const auto wav = ParseWav(WavBytes(shape, Tone(shape, 1000, 0.01)));
  ASSERT_TRUE(wav) << wav.error();
  EXPECT_EQ(wav->format.formatTag, kWaveFormatPcm);
  EXPECT_EQ(wav->format.channels, 2);
  EXPECT_EQ(wav->format.samplesPerSec, 48000u);
  // 24-bit stereo frames are 6 bytes, so 48000 frames per second are 288000 bytes.
  EXPECT_EQ(wav->format.avgBytesPerSec, 48000u * 6);
  EXPECT_EQ(wav->format.blockAlign, 6);
  EXPECT_EQ(wav->format.bitsPerSample, 24);
  EXPECT_EQ(wav->sampleFormat, SampleFormat::Signed24);

  // The extensible form stands for its sub-format.
  const auto extensible = ParseWav(WavBytes({SampleFormat::Float32, 1, 44100, true}, Silence(shape, 0.01)));
  ASSERT_TRUE(extensible) << extensible.error();
  EXPECT_EQ(extensible->format.formatTag, kWaveFormatExtensible);
  EXPECT_EQ(extensible->format.extraSize, 22);
  EXPECT_EQ(extensible->sampleFormat, SampleFormat::Float32);
}

// A 16-byte format chunk ends where the next chunk's id begins; those bytes
// are not an extra size.
TEST(WavFile, ShortFormatChunkHasNoExtraSize) {
  const auto wav = ParseWav(RiffWave({Chunk("fmt ", FormatBody(kMono16, 16)), Chunk("data", Bytes(8, 0))}));
  ASSERT_TRUE(wav) << wav.error();
  EXPECT_EQ(wav->format.extraSize, 0);
}

// The samples are the data chunk's own bytes, whatever comes after them.
TEST(WavFile, DataIsTheChunkBody) {
  const Bytes samples = Samples(kMono16, 10);
  const Bytes bytes =
      RiffWave({Chunk("fmt ", FormatBody(kMono16)), Chunk("data", samples), Chunk("LIST", Bytes(8, 9))});
  const auto wav = ParseWav(bytes);
  ASSERT_TRUE(wav) << wav.error();
  EXPECT_EQ(Bytes(wav->data.begin(), wav->data.end()), samples);
}

// Every prefix of a valid file is read safely: refused, or its samples are
// whole frames inside the prefix.
TEST(WavFile, EveryTruncationIsSafe) {
  // The file is 138 bytes: a 12-byte RIFF header, 14 for LIST with its pad byte, 24 for the format
  // chunk, an 8-byte data header and 80 data bytes holding 20 stereo frames of 4 bytes.
  const Bytes whole = RiffWave(
      {Chunk("LIST", Bytes(5, 3)), Chunk("fmt ", FormatBody(kStereo16)), Chunk("data", Samples(kStereo16, 20))});
  // Prefixes that end with 4 to 80 data bytes are accepted, 77 in all; those with 0 to 3 data
  // bytes hold no whole frame.
  std::size_t accepted = 0;
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    // The span covers only the first length bytes, so any sample pointer outside it would point
    // past what the parser was given.
    const std::span<const std::uint8_t> prefix(whole.data(), length);
    const auto wav = ParseWav(prefix);
    if (!wav) continue;
    ++accepted;
    EXPECT_GE(wav->data.data(), prefix.data());
    EXPECT_LE(wav->data.data() + wav->data.size(), prefix.data() + prefix.size());
    EXPECT_EQ(wav->data.size() % 4, 0u);
    EXPECT_GT(wav->FrameCount(), 0u);
  }
  // From the first whole frame of data on, each prefix plays.
  EXPECT_EQ(accepted, 20u * 4 - 3);
}

}  // namespace
}  // namespace tl::test

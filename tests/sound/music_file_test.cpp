// What a music file must be before the mixer decodes it: a WAV the sound
// layers would take, handed on rebuilt to exactly what was checked; an Ogg
// Vorbis file that passes its check; nothing else.

#include "sound/music_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sound/wav_file.h"
#include "tests/sound/ogg_fixtures.h"
#include "tests/sound/wav_fixtures.h"

namespace tl::test {
namespace {

using namespace std::string_view_literals;

// Reads a little-endian 32-bit value at `at`. The top byte is widened before its shift so that a
// byte of 0x80 or more never shifts into a signed int's sign bit. For example, the bytes 2C 00 00
// 00 read as 44.
std::uint32_t U32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(MusicFile, AWavIsHandedOnAsItsFormatAndItsCheckedFrames) {
  const WavShape mono{SampleFormat::Signed16, 1, 22050};
  // 100.0/22050 seconds of 16-bit mono at 22,050 Hz, which is meant to be 100 frames in 200 bytes.
  const Bytes data100 = EncodeSamples(mono, Tone(mono, 440, 100.0 / 22050));
  const Bytes fmt = Chunk("fmt ", FormatBody(mono));
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"plain", RiffWave({fmt, Chunk("data", data100)})},
      {"data before the format, other chunks around",
       RiffWave({Chunk("LIST", Bytes(9, 7)), Chunk("data", data100), Chunk("smpl", Bytes(60, 0xFF)), fmt})},
      {"sizes stated beyond the file", RiffWave({fmt, Chunk("data", data100, 0xFFFFFFF0)}, 0xFFFFFFF0)},
      {"half a frame at the end", RiffWave({fmt, Chunk("data", Bytes(201, 3))})},
      {"a second format chunk",
       RiffWave({fmt, Chunk("fmt ", FormatBody({SampleFormat::Signed16, 0, 8000})), Chunk("data", data100)})},
      {"after another top-level chunk",
       [&] {
         // A JUNK chunk comes before the whole RIFF file, so the RIFF does not start at offset 0.
         Bytes bytes = Chunk("JUNK", Bytes(6, 1));
         const Bytes riff = RiffWave({fmt, Chunk("data", data100)});
         bytes.insert(bytes.end(), riff.begin(), riff.end());
         return bytes;
       }()},
      {"odd 8-bit data",
       WavBytes({SampleFormat::Unsigned8, 1, 8000}, Tone({SampleFormat::Unsigned8, 1, 8000}, 1, 0.001))},
      {"24-bit stereo",
       WavBytes({SampleFormat::Signed24, 2, 48000}, Tone({SampleFormat::Signed24, 2, 48000}, 1, 0.01))},
      {"32-bit integer", WavBytes({SampleFormat::Signed32, 1, 8000}, Tone({SampleFormat::Signed32, 1, 8000}, 1, 0.01))},
      {"extensible float",
       WavBytes({SampleFormat::Float32, 2, 44100, true}, Tone({SampleFormat::Float32, 2, 44100}, 1, 0.01))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto original = ParseWav(c.bytes);
    ASSERT_TRUE(original) << original.error();
    // A copy of the frames the reader checked, which is the reference for what the rebuilt file
    // must carry.
    const Bytes frames(original->data.begin(), original->data.end());

    auto music = CheckMusic(c.bytes);
    ASSERT_TRUE(music) << music.error();
    EXPECT_EQ(music->format, MusicFormat::Wav);
    const Bytes& out = music->bytes;
    // RIFF, WAVE, a 16-byte format chunk, the data chunk and its pad byte: nothing else.
    const std::size_t pad = frames.size() % 2;
    // 44 bytes of header: 12 for RIFF, its size and WAVE, then 24 for the format chunk, then 8 for
    // the data chunk's header.
    ASSERT_EQ(out.size(), 44 + frames.size() + pad);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    // The RIFF size counts everything after the RIFF size's own 8 bytes.
    EXPECT_EQ(U32At(out, 4), out.size() - 8);
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32At(out, 16), 16u);
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "data");
    // The data size states the frames without the pad byte.
    EXPECT_EQ(U32At(out, 40), frames.size());
    EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 44 + static_cast<std::ptrdiff_t>(frames.size())), frames);

    const auto rebuilt = ParseWav(out);
    ASSERT_TRUE(rebuilt) << rebuilt.error();
    EXPECT_EQ(rebuilt->sampleFormat, original->sampleFormat);
    // Only float samples keep a float tag. Every other form, extensible input among them, is
    // rebuilt as plain PCM.
    EXPECT_EQ(rebuilt->format.formatTag,
              original->sampleFormat == SampleFormat::Float32 ? kWaveFormatFloat : kWaveFormatPcm);
    EXPECT_EQ(rebuilt->format.channels, original->format.channels);
    EXPECT_EQ(rebuilt->format.samplesPerSec, original->format.samplesPerSec);
    EXPECT_EQ(rebuilt->format.blockAlign, original->format.blockAlign);
    // The byte rate is recomputed, not copied: for float stereo at 44,100 Hz that is 44,100 × 8 =
    // 352,800.
    EXPECT_EQ(rebuilt->format.avgBytesPerSec, original->format.samplesPerSec * original->format.blockAlign);

    // A rebuilt file must pass the check again, byte for byte.
    auto again = CheckMusic(out);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->bytes, out) << "what was handed on passes again unchanged";
  }
}

// The header list is shared with the player's test, which plays the same refused headers.
TEST(MusicFile, AWavIsRefusedWhereTheSoundLayersRefuseIt) {
  for (const RefusedWav& refused : RefusedWavHeaders()) {
    SCOPED_TRACE(refused.name);
    const auto wav = ParseWav(refused.bytes);
    ASSERT_FALSE(wav);
    const auto music = CheckMusic(refused.bytes);
    ASSERT_FALSE(music);
    // The messages must match exactly, so CheckMusic hands on the reader's own error.
    EXPECT_EQ(music.error(), wav.error());
  }
}

TEST(MusicFile, OggVorbisPassesItsCheck) {
  const WavShape stereo{SampleFormat::Float32, 2, 44100};
  // A 0.2 s, 500 Hz stereo tone, encoded, cut into pages and joined into one file.
  const Bytes ogg = Joined(Paginate(EncodeVorbis(stereo, Tone(stereo, 500, 0.2), {"TITLE=x"})));
  const auto music = CheckMusic(ogg);
  ASSERT_TRUE(music) << music.error();
  EXPECT_EQ(music->format, MusicFormat::OggVorbis);
  // The file is handed on at its full length, unlike a WAV, which is rebuilt.
  EXPECT_EQ(music->bytes.size(), ogg.size());

  Bytes damaged = ogg;
  damaged[40] ^= 1;  // in the identification header: the page's checksum no longer fits
  const auto refused = CheckMusic(damaged);
  ASSERT_FALSE(refused);
  // Only the kind of file must be named in the message, not the checksum.
  EXPECT_NE(refused.error().find("Ogg Vorbis file"), std::string::npos) << refused.error();
}

TEST(MusicFile, EveryOtherFormatIsRefused) {
  const auto bytesOf = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
  const struct {
    std::string name;
    Bytes bytes;
    std::string why;
  } cases[] = {
      {"nothing", {}, "neither a WAV file nor an Ogg Vorbis file"},
      {"MP3 with a tag", bytesOf("ID3\x04\x00\x00\x00\x00\x00\x00 and frames"sv), "neither"},
      {"MP3 frames", Bytes{0xFF, 0xFB, 0x90, 0x64, 0x00, 0x00, 0x00, 0x00}, "neither"},
      {"FLAC", bytesOf("fLaC\x00\x00\x00\x22"sv), "neither"},
      {"MIDI", bytesOf("MThd\x00\x00\x00\x06\x00\x01"sv), "neither"},
      {"a text", bytesOf("not a sound"sv), "neither"},
      {"RIFF of another form",
       bytesOf("RIFF\x10\x00\x00\x00"
               "AVI LIST\x00\x00\x00\x00"sv),
       "WAV file: no RIFF chunk"},
      {"Ogg of another codec",
       [] {
         // A valid Ogg stream whose first packet is an Opus identification header: the Ogg layer
         // passes and the codec check refuses it.
         VorbisStream opus;
         const std::string head = std::string("OpusHead") + '\x01' + '\x02' + std::string(9, '\0');
         opus.packets.push_back({Bytes(head.begin(), head.end())});
         return Joined(Paginate(opus));
       }(),
       "not Vorbis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto music = CheckMusic(c.bytes);
    ASSERT_FALSE(music);
    EXPECT_NE(music.error().find(c.why), std::string::npos) << music.error();
  }
}

}  // namespace
}  // namespace tl::test

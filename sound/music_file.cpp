#include "sound/music_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "sound/ogg_vorbis.h"
#include "sound/regular_file.h"
#include "sound/wav_file.h"

namespace tl {
namespace {

// "RIFF", size, "WAVE", "fmt ", 16, the format, "data", size.
constexpr std::size_t kWavHeaderSize = 12 + 8 + 16 + 8;

void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}
void PutId(std::uint8_t* at, const char (&id)[5]) { std::memcpy(at, id, 4); }

// The checked WAV as one format chunk and one data chunk, built over the
// file's own bytes (the samples move, the file is seldom copied).
std::vector<std::uint8_t> RebuiltWav(std::vector<std::uint8_t> bytes, const WavFile& wav) {
  const WaveFormat format = wav.format;
  const bool isFloat = wav.sampleFormat == SampleFormat::Float32;
  const auto dataAt = static_cast<std::size_t>(wav.data.data() - bytes.data());
  const std::size_t length = wav.data.size();
  if (dataAt >= kWavHeaderSize) {
    std::memmove(bytes.data() + kWavHeaderSize, bytes.data() + dataAt, length);
    bytes.resize(kWavHeaderSize + length);
  } else {
    std::vector<std::uint8_t> moved(kWavHeaderSize + length);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(dataAt), length, moved.begin() + kWavHeaderSize);
    bytes = std::move(moved);
  }
  // A data chunk of odd size is followed by its pad byte.
  const std::size_t pad = length % 2;
  bytes.resize(bytes.size() + pad, 0);

  std::uint8_t* out = bytes.data();
  PutId(out, "RIFF");
  Put32(out + 4, static_cast<std::uint32_t>(bytes.size() - 8));
  PutId(out + 8, "WAVE");
  PutId(out + 12, "fmt ");
  Put32(out + 16, 16);
  Put16(out + 20, isFloat ? kWaveFormatFloat : kWaveFormatPcm);
  Put16(out + 22, format.channels);
  Put32(out + 24, format.samplesPerSec);
  Put32(out + 28, format.samplesPerSec * format.blockAlign);
  Put16(out + 32, format.blockAlign);
  Put16(out + 34, format.bitsPerSample);
  PutId(out + 36, "data");
  Put32(out + 40, static_cast<std::uint32_t>(length));
  return bytes;
}

bool StartsWithRiff(const std::vector<std::uint8_t>& bytes) {
  constexpr std::array<std::uint8_t, 4> kRiff = {'R', 'I', 'F', 'F'};
  return bytes.size() >= kRiff.size() && std::equal(kRiff.begin(), kRiff.end(), bytes.begin());
}

}  // namespace

Expected<std::vector<std::uint8_t>> ReadMusicFile(const std::filesystem::path& path) {
  return ReadRegularFile(path, kMaxMusicFileBytes);
}

Expected<CheckedMusic> CheckMusic(std::vector<std::uint8_t> bytes) {
  if (bytes.size() > kMaxMusicFileBytes) {
    return Error{"larger than " + std::to_string(kMaxMusicFileBytes) + " bytes"};
  }
  if (LooksLikeOgg(bytes)) {
    auto ogg = CheckOggVorbis(std::move(bytes));
    if (!ogg) return Error{ogg.error()};
    return CheckedMusic{MusicFormat::OggVorbis, std::move(ogg->bytes)};
  }
  const auto wav = ParseWav(bytes);
  if (!wav) {
    // Only a file that begins like a WAV hears why it is not one.
    if (!StartsWithRiff(bytes)) return Error{"neither a WAV file nor an Ogg Vorbis file (the music formats played)"};
    return Error{wav.error()};
  }
  const WavFile checked = *wav;
  return CheckedMusic{MusicFormat::Wav, RebuiltWav(std::move(bytes), checked)};
}

}  // namespace tl

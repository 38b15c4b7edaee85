#pragma once
// A background-music file as the mixer gets it: read from its path without
// blocking, checked by our own readers, and handed on as bytes in memory.
//
//   auto bytes = ReadMusicFile(path);          // a regular file of at most kMaxMusicFileBytes
//   auto music = bytes ? CheckMusic(std::move(*bytes)) : Error{bytes.error()};
//   if (!music) report music.error();          // no library has seen the bytes
//   else decode music->bytes as music->format
//
// Two formats play:
// - WAV, read by our WAV reader under the same rules as the sound layers
//   (sound/wav_file.h), and handed on rebuilt: a RIFF "WAVE" with one 16-byte
//   "fmt " chunk (plain PCM or float) and one "data" chunk of the checked whole
//   frames, so the decoder sees only what was checked (no other chunks, no
//   second format, no sizes beyond the file);
// - Ogg Vorbis, its pages and Vorbis headers checked (sound/ogg_vorbis.h).
// Anything else (MP3, FLAC, Opus, MOD, MIDI, ...) is refused: none of it
// reaches a decoder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/expected.h"

namespace tl {

// 256 MiB: about 25 minutes of CD-quality WAV.
inline constexpr std::size_t kMaxMusicFileBytes = std::size_t{256} << 20;

enum class MusicFormat { Wav, OggVorbis };

struct CheckedMusic {
  MusicFormat format = MusicFormat::Wav;
  std::vector<std::uint8_t> bytes;
};

Expected<std::vector<std::uint8_t>> ReadMusicFile(const std::filesystem::path& path);

Expected<CheckedMusic> CheckMusic(std::vector<std::uint8_t> bytes);

}  // namespace tl

#pragma once
// An Ogg Vorbis file checked before the mixer's decoder sees it: the Ogg pages
// and the three Vorbis header packets, everything bounded by the bytes that
// exist.
//
//   auto ogg = CheckOggVorbis(std::move(bytes));
//   if (!ogg) report ogg.error();          // the decoder never sees the bytes
//   else hand ogg->bytes to the decoder    // the checked pages only
//
// The pages: each starts with "OggS", version 0, no unknown flag, and its
// checksum is right; they follow each other without a gap in the bytes or in
// their sequence numbers; they all belong to one logical stream (no chained or
// multiplexed streams), the first opening it and none after the one that
// closes it; a page continues a packet exactly when the page before left one
// open; and the granule position is -1 on a page where no packet ends, 0 on
// the header pages and otherwise never goes back. The file ends where the
// bytes stop forming whole pages: what follows (the rest of a file cut short,
// a tag appended, any other bytes) is left out.
//
// The packets: the identification header alone on the first page (Vorbis
// version 0, 1 to 8 channels, 100 to 200,000 frames per second, block sizes of
// 2^6 to 2^13 with the short one no longer than the long one, the framing
// bit); then the comment header, whose vendor string and comments must lie
// within it; then the setup header, ending its page; then at least one audio
// packet, each with the audio packet type.
//
// What this does not check: the setup header's codebooks and the audio
// packets' contents, which only a Vorbis decoder can read. The playback uses
// no comment, so the comment header handed on is emptied (its vendor string
// and comments removed, its length kept), and the mixer never reads the
// project's tags.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/expected.h"

namespace tl {

inline constexpr std::uint8_t kMaxVorbisChannels = 8;
inline constexpr std::uint32_t kMinVorbisRate = 100;
inline constexpr std::uint32_t kMaxVorbisRate = 200000;

struct OggVorbisFile {
  std::uint8_t channels = 0;
  std::uint32_t rate = 0;
  std::size_t pages = 0;
  std::size_t audioPackets = 0;
  std::vector<std::uint8_t> bytes;  // what the decoder may read
};

// Whether `bytes` begin like an Ogg stream (the first page's capture pattern).
bool LooksLikeOgg(const std::vector<std::uint8_t>& bytes);

Expected<OggVorbisFile> CheckOggVorbis(std::vector<std::uint8_t> bytes);

}  // namespace tl

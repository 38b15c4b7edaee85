#pragma once
// Ogg Vorbis files made in the tests with the reference Vorbis encoder and Ogg
// library: the packets as the encoder gives them, laid out on pages the way
// encoders do, each page kept apart so that a test can change one and set its
// checksum again; and the reference decoder to play the result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/sound/wav_fixtures.h"

namespace tl::test {

struct VorbisPacket {
  Bytes bytes;
  std::int64_t granule = 0;
  bool last = false;
};

// The three header packets, then the audio packets.
struct VorbisStream {
  std::vector<VorbisPacket> packets;
};

// `signal` (the shape's channels and rate; its sample format is ignored)
// encoded at a low quality, with `comments` ("NAME=value") in its comment header.
VorbisStream EncodeVorbis(const WavShape& shape, const Signal& signal, const std::vector<std::string>& comments = {});

using Pages = std::vector<Bytes>;

struct PageLayout {
  std::uint32_t serial = 0x7E55A100;
  // The setup header ends its page, as the format requires; false lets the
  // first audio packets share it.
  bool headersEndTheirPage = true;
  // Audio packets per page; 0: as the Ogg library fills pages (about 4 KB).
  std::size_t audioPacketsPerPage = 0;
};

// The identification header alone on the first page, then the other pages.
Pages Paginate(const VorbisStream& stream, const PageLayout& layout = {});
Bytes Joined(const Pages& pages);

// Sets the checksum of a page whose bytes were changed.
void SetChecksum(Bytes& page);
// Page header fields (little-endian).
void SetGranule(Bytes& page, std::int64_t granule);
void SetSequence(Bytes& page, std::uint32_t sequence);
void SetSerial(Bytes& page, std::uint32_t serial);
std::int64_t GranuleOf(const Bytes& page);
std::size_t PageHeaderSize(const Bytes& page);

struct Decoded {
  int channels = 0;
  long rate = 0;
  int comments = 0;
  std::vector<std::int16_t> samples;
};
// What the reference decoder makes of `bytes`; nothing when it cannot open them.
std::optional<Decoded> DecodeOggVorbis(const Bytes& bytes);

}  // namespace tl::test

/*
 * Builds Ogg Vorbis files for the tests with libvorbis and libogg, and plays them back.
 * EncodeVorbis turns interleaved float samples into the three header packets and the audio
 * packets; Paginate packs these into pages, flushing where the PageLayout asks, and keeps each
 * page as its own byte vector; Joined concatenates them into a file. The setters rewrite header
 * fields in place, after which SetChecksum must run, since the page CRC covers header and body.
 * DecodeOggVorbis hands a byte vector to vorbisfile through in-memory read, seek and tell
 * callbacks and collects 16-bit samples.
 */
#include "tests/sound/ogg_fixtures.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace tl::test {
namespace {

constexpr float kQuality = 0.1f;
// The fixed part of an Ogg page header; its last byte, at offset 26, is the count of lacing values
// that follow.
constexpr std::size_t kPageFixedHeader = 27;

// The packet's bytes belong to the library and are reused by its next call, so the stream keeps
// its own copy.
VorbisPacket Copy(const ogg_packet& packet) {
  VorbisPacket copy;
  copy.bytes.assign(packet.packet, packet.packet + packet.bytes);
  copy.granule = packet.granulepos;
  copy.last = packet.e_o_s != 0;
  return copy;
}

// libogg gives a page as separate header and body buffers; they are stored back to back as one
// page.
void Append(Pages& pages, const ogg_page& page) {
  Bytes bytes(page.header, page.header + page.header_len);
  bytes.insert(bytes.end(), page.body, page.body + page.body_len);
  pages.push_back(std::move(bytes));
}

// Little-endian, low byte first: the value 0x1234 in 2 bytes becomes 0x34, 0x12. The caller makes
// sure the bytes lie within the page.
void PutLe(Bytes& page, std::size_t at, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) page[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads the bytes from memory for the reference decoder.
struct MemorySource {
  const Bytes* bytes;
  std::size_t at = 0;
};

// Behaves like fread: copies at most what remains after `at` and returns whole items, so a partial
// item at the end is not counted; a size of 0 returns 0 instead of dividing by zero.
std::size_t ReadMemory(void* into, std::size_t size, std::size_t count, void* source) {
  auto& memory = *static_cast<MemorySource*>(source);
  const std::size_t wanted = size * count;
  const std::size_t got = std::min(wanted, memory.bytes->size() - memory.at);
  std::memcpy(into, memory.bytes->data() + memory.at, got);
  memory.at += got;
  return size == 0 ? 0 : got / size;
}

// Positions outside 0 through the size are refused with -1 and leave `at` unchanged.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& memory = *static_cast<MemorySource*>(source);
  const auto size = static_cast<ogg_int64_t>(memory.bytes->size());
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(memory.at) : size;
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  memory.at = static_cast<std::size_t>(to);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->at); }

}  // namespace

VorbisStream EncodeVorbis(const WavShape& shape, const Signal& signal, const std::vector<std::string>& comments) {
  VorbisStream stream;
  vorbis_info info;
  vorbis_info_init(&info);
  // A channel count and rate the encoder refuses count as a test failure, and the stream comes
  // back with no packets.
  if (vorbis_encode_init_vbr(&info, shape.channels, static_cast<long>(shape.rate), kQuality) != 0) {
    ADD_FAILURE() << "the encoder takes no " << shape.channels << " channels at " << shape.rate;
    vorbis_info_clear(&info);
    return stream;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  for (const std::string& text : comments) vorbis_comment_add(&comment, text.c_str());
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);

  // Identification, comment and setup header, in that order, which is the order Paginate expects.
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (const ogg_packet& header : headers) stream.packets.push_back(Copy(header));

  // Samples are interleaved: 2 channels and 1000 samples give 500 frames, and a trailing partial
  // frame is dropped.
  const std::size_t frames = signal.size() / shape.channels;
  float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < shape.channels; ++c) buffer[c][f] = signal[f * shape.channels + c];
  }
  vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
  // Writing 0 frames marks the end of input, so the encoder flushes its last blocks and marks the
  // final packet as the end of the stream.
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  // Each block is analysed and passed to the bitrate manager, which may release zero or more
  // packets.
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) stream.packets.push_back(Copy(packet));
  }
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return stream;
}

Pages Paginate(const VorbisStream& stream, const PageLayout& layout) {
  Pages pages;
  ogg_stream_state state;
  ogg_stream_init(&state, static_cast<int>(layout.serial));
  ogg_page page;
  std::size_t onPage = 0;
  for (std::size_t i = 0; i < stream.packets.size(); ++i) {
    const VorbisPacket& source = stream.packets[i];
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(source.bytes.data());
    packet.bytes = static_cast<long>(source.bytes.size());
    // Only packet 0 begins the stream.
    packet.b_o_s = i == 0 ? 1 : 0;
    packet.e_o_s = source.last ? 1 : 0;
    packet.granulepos = source.granule;
    packet.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&state, &packet);
    // Index 2 is the setup header; flushing right after it ends its page, so audio starts on a
    // fresh page.
    if (i == 2 && layout.headersEndTheirPage) {
      while (ogg_stream_flush(&state, &page) != 0) Append(pages, page);
    } else if (i > 2 && layout.audioPacketsPerPage > 0) {
      // Every `audioPacketsPerPage` audio packets the page is flushed: with 8, packets 3 to 10 go
      // out together, possibly on more than one page when they are large.
      if (++onPage == layout.audioPacketsPerPage) {
        while (ogg_stream_flush(&state, &page) != 0) Append(pages, page);
        onPage = 0;
      }
    } else if (i > 2) {
      while (ogg_stream_pageout(&state, &page) != 0) Append(pages, page);
    }
  }
  while (ogg_stream_flush(&state, &page) != 0) Append(pages, page);
  ogg_stream_clear(&state);
  return pages;
}

Bytes Joined(const Pages& pages) {
  Bytes all;
  for (const Bytes& page : pages) all.insert(all.end(), page.begin(), page.end());
  return all;
}

// Page header size = 27 + segment count: a page with 3 lacing values has a 30-byte header.
std::size_t PageHeaderSize(const Bytes& page) { return kPageFixedHeader + page[26]; }

// A view into the vector's own bytes, so ogg_page_checksum_set writes the CRC straight into the
// page.
void SetChecksum(Bytes& page) {
  ogg_page view{};
  const std::size_t header = PageHeaderSize(page);
  view.header = page.data();
  view.header_len = static_cast<long>(header);
  view.body = page.data() + header;
  view.body_len = static_cast<long>(page.size() - header);
  ogg_page_checksum_set(&view);
}

// Granule position at offset 6 (8 bytes), serial at 14 and sequence number at 18 (4 bytes each),
// as the Ogg page header lays them out.
void SetGranule(Bytes& page, std::int64_t granule) { PutLe(page, 6, static_cast<std::uint64_t>(granule), 8); }
void SetSequence(Bytes& page, std::uint32_t sequence) { PutLe(page, 18, sequence, 4); }
void SetSerial(Bytes& page, std::uint32_t serial) { PutLe(page, 14, serial, 4); }

std::int64_t GranuleOf(const Bytes& page) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(page[6 + i]) << (8 * i);
  return static_cast<std::int64_t>(value);
}

std::optional<Decoded> DecodeOggVorbis(const Bytes& bytes) {
  MemorySource source{&bytes};
  // No close callback: the source lives on this stack frame and owns nothing.
  const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File file;
  if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
  Decoded decoded;
  const vorbis_info* info = ov_info(&file, -1);
  decoded.channels = info->channels;
  decoded.rate = info->rate;
  // The count of user comments only, not the vendor string.
  decoded.comments = ov_comment(&file, -1)->comments;
  char buffer[4096];
  int section = 0;
  long got = 0;
  // Little-endian (0), 2-byte words, signed (1); ov_read returns a byte count, 0 at the end of the
  // stream and a negative value on a decode error, which fails the whole decode.
  while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) != 0) {
    if (got < 0) {
      ov_clear(&file);
      return std::nullopt;
    }
    const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
    // got is in bytes, so got / 2 interleaved samples.
    decoded.samples.insert(decoded.samples.end(), samples, samples + got / 2);
  }
  ov_clear(&file);
  return decoded;
}

}  // namespace tl::test

/*
 * Checks an Ogg Vorbis file page by page and hands back its bytes only when every page and header
 * packet passes. CheckOggVorbis walks the whole pages in order, checking version, flags, checksum,
 * stream serial, sequence, continuation and granule positions, and reassembles packets from the
 * lacing values. The first three packets must be the identification, comment and setup headers;
 * every later one counts as audio. On success the bytes are cut after the last whole page, the
 * comment header is overwritten in place with an empty one, and the pages that carried it get
 * fresh checksums.
 */
#include "sound/ogg_vorbis.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tl {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kCapture = "OggS";
// Page header layout as read here: capture at 0, version at 4, flags at 5, granule at 6, serial at
// 14, sequence at 18, checksum at 22, segment count at 26.
constexpr std::size_t kPageHeaderSize = 27;  // before the lacing values
constexpr std::size_t kChecksumAt = 22;
constexpr std::uint8_t kContinued = 0x01;
constexpr std::uint8_t kFirstPage = 0x02;
constexpr std::uint8_t kLastPage = 0x04;
constexpr std::int64_t kNoGranule = -1;
constexpr std::uint8_t kLastLacing = 255;  // a lacing value below it ends its packet

constexpr std::string_view kVorbis = "vorbis";
constexpr std::size_t kCommonHeaderSize = 7;  // the packet type and "vorbis"
constexpr std::size_t kIdentificationSize = 30;
constexpr std::uint8_t kIdentificationType = 1;
constexpr std::uint8_t kCommentType = 3;
constexpr std::uint8_t kSetupType = 5;
// Short and long block sizes are powers of two from 2^6 (64) to 2^13 (8192).
constexpr unsigned kMinBlockExponent = 6;
constexpr unsigned kMaxBlockExponent = 13;
// Packets 0, 1 and 2 must be the identification, comment and setup headers, in that order.
constexpr std::size_t kHeaderPackets = 3;

// Little-endian; the caller keeps all four bytes inside the span.
std::uint32_t U32(Bytes bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
// Eight little-endian bytes, so a stored all-ones granule reads as -1, kNoGranule.
std::int64_t I64(Bytes bytes, std::size_t at) {
  const std::uint64_t low = U32(bytes, at);
  const std::uint64_t high = U32(bytes, at + 4);
  return static_cast<std::int64_t>(low | (high << 32));
}
// The subtraction is unsigned, so callers keep `at` within the bytes.
bool StartsWith(Bytes bytes, std::size_t at, std::string_view text) {
  return bytes.size() - at >= text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit
// first, starting from 0, over the page with its checksum field as zeros.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Each entry is the remainder of one byte placed in the top eight bits, after eight
    // shift-and-xor steps.
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000U) != 0 ? (r << 1) ^ 0x04C11DB7U : r << 1;
    table[i] = r;
  }
  return table;
}();

// Table-driven, a byte at a time; since bytes 22 to 25 count as zeros, the same sum checks a
// stored checksum and computes a new one.
std::uint32_t PageChecksum(Bytes page) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::uint8_t byte = i >= kChecksumAt && i < kChecksumAt + 4 ? 0 : page[i];
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) & 0xFF) ^ byte];
  }
  return crc;
}

void WriteChecksum(std::span<std::uint8_t> page) {
  const std::uint32_t crc = PageChecksum(page);
  // Stored little-endian, the way U32 reads it back when the page is checked.
  for (std::size_t i = 0; i < 4; ++i) page[kChecksumAt + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

Error Refuse(std::string why) { return Error{"Ogg Vorbis file: " + std::move(why)}; }

// `at` is the offset of the capture pattern; `size` covers the header, the lacing values and the
// body.
struct Page {
  std::size_t at = 0;
  std::size_t size = 0;
  std::uint8_t flags = 0;
  std::int64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::uint8_t segments = 0;
};

// A whole page at `at`; nothing when the bytes end within it.
std::optional<Page> WholePage(Bytes bytes, std::size_t at) {
  // Example: two segments with lacing 255 and 10 give a header of 29 bytes, a body of 265 and a
  // page of 294.
  if (bytes.size() - at < kPageHeaderSize) return std::nullopt;
  Page page;
  page.at = at;
  page.segments = bytes[at + 26];
  const std::size_t header = kPageHeaderSize + page.segments;
  if (bytes.size() - at < header) return std::nullopt;
  std::size_t body = 0;
  // The body is the sum of the lacing values, at most 255 × 255 bytes.
  for (std::size_t i = 0; i < page.segments; ++i) body += bytes[at + kPageHeaderSize + i];
  if (bytes.size() - at - header < body) return std::nullopt;
  page.size = header + body;
  page.flags = bytes[at + 5];
  page.granule = I64(bytes, at + 6);
  page.serial = U32(bytes, at + 14);
  page.sequence = U32(bytes, at + 18);
  return page;
}

struct Identification {
  std::uint8_t channels = 0;
  std::uint32_t rate = 0;
};

Expected<Identification> CheckIdentification(Bytes packet) {
  // The identification header has a fixed size of exactly 30 bytes.
  if (packet.size() != kIdentificationSize || packet[0] != kIdentificationType || !StartsWith(packet, 1, kVorbis)) {
    return Refuse("no Vorbis identification header");
  }
  if (const std::uint32_t version = U32(packet, 7); version != 0) {
    return Refuse("Vorbis version " + std::to_string(version));
  }
  Identification id;
  id.channels = packet[11];
  id.rate = U32(packet, 12);
  if (id.channels < 1 || id.channels > kMaxVorbisChannels) return Refuse(std::to_string(id.channels) + " channels");
  if (id.rate < kMinVorbisRate || id.rate > kMaxVorbisRate) {
    return Refuse(std::to_string(id.rate) + " frames per second");
  }
  // Byte 28 packs both exponents: 0xB8 gives a short block of 2^8 = 256 and a long one of 2^11 =
  // 2048.
  const unsigned shortBlock = packet[28] & 0x0FU;
  const unsigned longBlock = packet[28] >> 4U;
  if (shortBlock < kMinBlockExponent || longBlock > kMaxBlockExponent || shortBlock > longBlock) {
    return Refuse("block sizes 2^" + std::to_string(shortBlock) + " and 2^" + std::to_string(longBlock));
  }
  if ((packet[29] & 1U) == 0) return Refuse("no framing bit after the identification header");
  return id;
}

Expected<void> CheckComment(Bytes packet) {
  if (packet.size() < kCommonHeaderSize || packet[0] != kCommentType || !StartsWith(packet, 1, kVorbis)) {
    return Refuse("no comment header after the identification header");
  }
  std::size_t at = kCommonHeaderSize;
  // A length, then that many bytes, all inside the packet.
  const auto skipField = [&]() {
    if (packet.size() - at < 4) return false;
    const std::uint32_t length = U32(packet, at);
    at += 4;
    if (length > packet.size() - at) return false;
    at += length;
    return true;
  };
  if (!skipField()) return Refuse("the vendor string runs past the comment header");
  if (packet.size() - at < 4) return Refuse("the comment count runs past the comment header");
  const std::uint32_t count = U32(packet, at);
  at += 4;
  // Every comment takes at least its four length bytes, so this ends within the packet.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!skipField()) return Refuse("comment " + std::to_string(i) + " runs past the comment header");
  }
  // The framing byte must follow the last comment inside the packet.
  if (at == packet.size() || (packet[at] & 1U) == 0) return Refuse("no framing bit after the comments");
  return {};
}

Expected<void> CheckSetup(Bytes packet) {
  // Only the packet type and name are checked here, plus at least one byte after them.
  if (packet.size() <= kCommonHeaderSize || packet[0] != kSetupType || !StartsWith(packet, 1, kVorbis)) {
    return Refuse("no setup header after the comment header");
  }
  return {};
}

// The comment header handed on: no vendor string, no comment, the framing
// bit, then zeros to the packet's stored length.
void EmptyComment(std::span<std::uint8_t> bytes, const std::vector<std::pair<std::size_t, std::size_t>>& pieces) {
  std::vector<std::uint8_t> empty(kCommonHeaderSize + 4 + 4 + 1, 0);
  empty[0] = kCommentType;
  std::copy(kVorbis.begin(), kVorbis.end(), empty.begin() + 1);
  empty.back() = 1;
  std::size_t written = 0;
  for (const auto& [at, size] : pieces) {
    for (std::size_t i = 0; i < size; ++i, ++written) bytes[at + i] = written < empty.size() ? empty[written] : 0;
  }
}

}  // namespace

// Tells only whether the bytes begin with the capture pattern; CheckOggVorbis does the checking.
bool LooksLikeOgg(const std::vector<std::uint8_t>& bytes) { return StartsWith(bytes, 0, kCapture); }

Expected<OggVorbisFile> CheckOggVorbis(std::vector<std::uint8_t> bytes) {
  const Bytes all(bytes);
  OggVorbisFile file;

  std::size_t at = 0;
  std::optional<Page> first;
  // Sequence numbers are counted on from the first page's own number.
  std::uint32_t expectedSequence = 0;
  bool ended = false;                                              // a page closed the stream
  bool packetOpen = false;                                         // the last page left a packet unfinished
  std::size_t packets = 0;                                         // packets ended so far
  std::vector<std::uint8_t> header;                                // the header packet being gathered
  std::vector<std::pair<std::size_t, std::size_t>> commentPieces;  // (offset, size) in the bytes
  std::vector<std::size_t> commentPages;                           // offsets of their pages
  std::int64_t lastGranule = 0;

  while (at < all.size()) {
    // Where the bytes stop forming whole pages, the file ends.
    const std::optional<Page> found = StartsWith(all, at, kCapture) ? WholePage(all, at) : std::nullopt;
    if (!found) break;
    const Page& page = *found;
    const std::string where = "page " + std::to_string(file.pages) + ": ";
    const Bytes bytesOfPage = all.subspan(page.at, page.size);
    // Byte 4 is the stream structure version; only 0 passes.
    if (all[at + 4] != 0) return Refuse(where + "Ogg version " + std::to_string(all[at + 4]));
    if ((page.flags & ~(kContinued | kFirstPage | kLastPage)) != 0) return Refuse(where + "unknown flags");
    if (PageChecksum(bytesOfPage) != U32(bytesOfPage, kChecksumAt)) return Refuse(where + "wrong checksum");
    // A page after one marked last is refused rather than ignored.
    if (ended) return Refuse(where + "after the end of the stream");
    if (!first) {
      if ((page.flags & kFirstPage) == 0) return Refuse("the first page does not begin a stream");
      const std::size_t bodyAt = at + kPageHeaderSize + page.segments;
      // Requiring a first lacing of at least 7 keeps the reads of the packet type and name inside
      // the page.
      if (page.segments == 0 || all[at + kPageHeaderSize] < kCommonHeaderSize || all[bodyAt] != kIdentificationType ||
          !StartsWith(all, bodyAt + 1, kVorbis)) {
        return Refuse("the stream is not Vorbis");
      }
      // The identification header alone on the first page.
      if (page.segments != 1 || all[at + kPageHeaderSize] != kIdentificationSize) {
        return Refuse("the first page holds more or less than the identification header");
      }
      first = page;
      expectedSequence = page.sequence;
    } else {
      if ((page.flags & kFirstPage) != 0) return Refuse(where + "begins a second stream");
      if (page.serial != first->serial) return Refuse(where + "belongs to another stream");
    }
    if (page.sequence != expectedSequence) return Refuse(where + "out of sequence");
    ++expectedSequence;
    // The continued flag must match whether the previous page ended on a lacing of 255.
    if (((page.flags & kContinued) != 0) != packetOpen) {
      return Refuse(where + (packetOpen ? "does not continue the unfinished packet" : "continues no packet"));
    }

    // Taken before this page's packets are counted, so the page on which the setup header ends
    // still counts as a header page.
    const bool headerPage = packets < kHeaderPackets;
    bool packetEnded = false;
    std::size_t pieceAt = page.at + kPageHeaderSize + page.segments;
    for (std::size_t segment = 0; segment < page.segments; ++segment) {
      const std::uint8_t lacing = all[page.at + kPageHeaderSize + segment];
      const Bytes piece = all.subspan(pieceAt, lacing);
      // Header packets are gathered across pages; for the comment header, each piece's offset and
      // its page are recorded for the rewrite.
      if (packets < kHeaderPackets) {
        header.insert(header.end(), piece.begin(), piece.end());
        if (packets == 1) {
          commentPieces.emplace_back(pieceAt, lacing);
          if (commentPages.empty() || commentPages.back() != page.at) commentPages.push_back(page.at);
        }
      } else if (!packetOpen && lacing > 0 && (piece[0] & 1U) != 0) {
        return Refuse(where + "a header packet where audio belongs");
      }
      // A lacing of 255 continues the packet; if the page's last lacing is 255, the packet stays
      // open into the next page.
      packetOpen = lacing == kLastLacing;
      pieceAt += lacing;
      if (packetOpen) continue;

      packetEnded = true;
      if (packets == 0) {
        const auto id = CheckIdentification(header);
        if (!id) return Error{id.error()};
        file.channels = id->channels;
        file.rate = id->rate;
      } else if (packets == 1) {
        if (const auto comment = CheckComment(header); !comment) return Error{comment.error()};
      } else if (packets == 2) {
        if (const auto setup = CheckSetup(header); !setup) return Error{setup.error()};
        // The setup header must end in the page's last segment.
        if (segment + 1 != page.segments) return Refuse(where + "audio on the page of the setup header");
      } else {
        ++file.audioPackets;
      }
      if (packets < kHeaderPackets) header.clear();
      ++packets;
    }

    // Granule -1 where no packet ends, 0 on header pages, and never decreasing on audio pages.
    if (!packetEnded) {
      if (page.granule != kNoGranule) return Refuse(where + "a granule position where no packet ends");
    } else if (headerPage) {
      if (page.granule != 0) return Refuse(where + "a header page with a granule position other than 0");
    } else {
      if (page.granule < lastGranule) return Refuse(where + "the granule position goes back");
      lastGranule = page.granule;
    }
    ended = (page.flags & kLastPage) != 0;
    at += page.size;
    ++file.pages;
  }

  if (!first) return Refuse("no whole page");
  if (packets < kHeaderPackets) return Refuse("the header packets end early");
  if (file.audioPackets == 0) return Refuse("no audio");

  // Drops trailing bytes that do not form a whole page.
  bytes.resize(at);
  EmptyComment(bytes, commentPieces);
  for (const std::size_t pageAt : commentPages) {
    // The rewrite left the lacing values alone, so the page is found again with the same size.
    const std::optional<Page> page = WholePage(bytes, pageAt);
    WriteChecksum(std::span(bytes).subspan(pageAt, page->size));
  }
  file.bytes = std::move(bytes);
  return file;
}

}  // namespace tl

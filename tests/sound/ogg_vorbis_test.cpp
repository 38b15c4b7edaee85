// The check of Ogg Vorbis files over files made by the reference encoder and
// damaged page by page or packet by packet: what it accepts plays in the
// reference decoder exactly as before, without the comments; what it refuses
// it refuses with a reason.

#include "sound/ogg_vorbis.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/sound/ogg_fixtures.h"

namespace tl::test {
namespace {

const WavShape kMono{SampleFormat::Float32, 1, 44100};
const WavShape kStereo{SampleFormat::Float32, 2, 22050};
const std::vector<std::string> kComments = {"TITLE=Tone", "ARTIST=Tests", "LOOP=-1", "ABC=_x"};
// Page header type bits at byte 5: 0x01 continues a packet from the previous page, 0x02 begins the
// stream, 0x04 ends it.
constexpr std::uint8_t kFirstPageFlag = 0x02;
constexpr std::uint8_t kContinuedFlag = 0x01;
constexpr std::uint8_t kLastPageFlag = 0x04;

// Encoded once and shared by every case; the helpers that edit it work on copies.
const VorbisStream& Stream() {
  static const VorbisStream stream = EncodeVorbis(kMono, Tone(kMono, 440, 1.0), kComments);
  return stream;
}

// A comment header too long for one page.
const VorbisStream& LongCommentStream() {
  // One page holds at most 255 lacing values of 255 bytes, 65,025 bytes, so a 70,000-byte comment
  // header has to continue onto a second page.
  static const VorbisStream stream =
      EncodeVorbis(kMono, Tone(kMono, 440, 0.2), {"DESCRIPTION=" + std::string(70000, 'x')});
  return stream;
}

// Several audio pages, so that pages can be dropped, swapped and misnumbered.
Pages SeveralPages() { return Paginate(Stream(), {.audioPacketsPerPage = 8}); }

// Takes the pages by value so the caller's set stays intact; the checksum is set again, so the
// edited field is the page's only fault.
Pages Edited(Pages pages, std::size_t index, const std::function<void(Bytes&)>& edit) {
  edit(pages.at(index));
  SetChecksum(pages.at(index));
  return pages;
}

// The edit comes before pagination, so the pages and their checksums are valid and only the Vorbis
// content is at fault. Index 0 is the identification header, 1 the comment header, 2 the setup
// header, 3 on the audio.
Bytes WithPacket(std::size_t index, const std::function<void(Bytes&)>& edit, const PageLayout& layout = {}) {
  VorbisStream stream = Stream();
  edit(stream.packets.at(index).bytes);
  return Joined(Paginate(stream, layout));
}

// Little-endian, like the 32-bit fields of the Vorbis headers edited with it.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Where the comment count stands in a comment header: after the type,
// "vorbis" and the vendor string (shorter than 64 KiB here).
std::size_t CommentCountAt(const Bytes& comment) {
  // The comment header holds a type byte, "vorbis" in bytes 1 to 6, a 32-bit vendor length at 7 to
  // 10 and then the vendor string from 11. Only the two low length bytes are read: a vendor of 44
  // bytes puts the count at 11 + 44 = 55.
  return 11 + std::size_t{comment[7]} + (std::size_t{comment[8]} << 8);
}

// The first page of an Ogg Opus stream: another codec in the same container.
Bytes OpusStart() {
  // "OpusHead" followed by 11 more bytes: 19 bytes in all.
  const std::string head = std::string("OpusHead") + '\x01' + '\x01' + std::string(9, '\0');
  VorbisStream stream;
  stream.packets.push_back({Bytes(head.begin(), head.end())});
  stream.packets.push_back({Bytes{'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0}});
  stream.packets.push_back({Bytes(10, 0)});
  // The one audio packet carries a granule position and ends the stream.
  stream.packets.push_back({Bytes(20, 0), 960, true});
  return Joined(Paginate(stream));
}

struct Case {
  std::string name;
  Bytes bytes;
  bool accepted;
  std::string why = {};      // a part of the reason, when refused
  std::size_t keptSize = 0;  // when accepted and shortened: the bytes handed on
};

std::vector<Case> Cases() {
  const Pages pages = SeveralPages();
  const Bytes whole = Joined(pages);
  const Pages longComment = Paginate(LongCommentStream());
  const auto withoutLast = [](Pages p) {
    p.pop_back();
    return Joined(p);
  };
  // Half of the last page is cut off; the pages before it stay whole and are what should be handed
  // on.
  const Bytes lastCut = [&] {
    Bytes b = whole;
    b.resize(b.size() - pages.back().size() / 2);
    return b;
  }();
  // The junk follows page 3's counted bytes, so pages 0 to 3 stay whole and valid, and no page can
  // be found where the junk begins.
  const Bytes garbageBetween = [&] {
    Pages p = pages;
    p[3].insert(p[3].end(), {'j', 'u', 'n', 'k', '!'});
    return Joined(p);
  }();
  // The byte count of pages 0 to 3, which is what the check should hand on for garbageBetween.
  const std::size_t throughPage3 = Joined(Pages(pages.begin(), pages.begin() + 4)).size();

  return {
      {"as the Ogg library lays it out", Joined(Paginate(Stream())), true},
      {"eight audio packets a page", whole, true},
      {"stereo at 22,050", Joined(Paginate(EncodeVorbis(kStereo, Tone(kStereo, 300, 0.3)))), true},
      {"a comment header over two pages", Joined(longComment), true},
      {"the last page cut short", lastCut, true, "", whole.size() - pages.back().size()},
      {"no end-of-stream page", withoutLast(pages), true},
      {"bytes that are no page after the pages",
       [&] {
         Bytes b = whole;
         // 128 bytes with no capture pattern: the check should stop at them and hand on just the
         // whole file.
         b.insert(b.end(), 128, 'T');
         return b;
       }(),
       true, "", whole.size()},
      {"bytes that are no page between pages", garbageBetween, true, "", throughPage3},
      {"rate 100", WithPacket(0, [](Bytes& p) { Put32(p, 12, 100); }), true},
      {"rate 200,000", WithPacket(0, [](Bytes& p) { Put32(p, 12, 200000); }), true},

      {"nothing", {}, false, "no whole page"},
      {"a capture pattern only", Bytes{'O', 'g', 'g', 'S', 0, 2}, false, "no whole page"},
      {"the first page cut short", Bytes(whole.begin(), whole.begin() + 40), false, "no whole page"},
      {"Ogg Opus", OpusStart(), false, "not Vorbis"},
      {"a wrong checksum",
       [&] {
         Pages p = pages;
         // Flipping one bit of page 3's last body byte breaks its CRC without changing any length.
         p[3].back() ^= 0x40;
         return Joined(p);
       }(),
       false, "checksum"},
      {"Ogg version 1", Joined(Edited(pages, 3, [](Bytes& p) { p[4] = 1; })), false, "version"},
      {"an unknown page flag", Joined(Edited(pages, 3, [](Bytes& p) { p[5] |= 0x08; })), false, "flags"},
      {"a first page that begins no stream",
       Joined(Edited(pages, 0, [](Bytes& p) { p[5] = static_cast<std::uint8_t>(p[5] & ~kFirstPageFlag); })), false,
       "begin"},
      {"a second beginning", Joined(Edited(pages, 2, [](Bytes& p) { p[5] |= kFirstPageFlag; })), false,
       "second stream"},
      {"a page of another stream", Joined(Edited(pages, 3, [](Bytes& p) { SetSerial(p, 77); })), false,
       "another stream"},
      {"a page missing",
       [&] {
         Pages p = pages;
         // Dropping page 3 leaves a gap in the sequence numbers.
         p.erase(p.begin() + 3);
         return Joined(p);
       }(),
       false, "sequence"},
      {"two pages swapped",
       [&] {
         Pages p = pages;
         std::swap(p[3], p[4]);
         return Joined(p);
       }(),
       false, "sequence"},
      {"a page after the end of the stream", Joined(Edited(pages, 3, [](Bytes& p) { p[5] |= kLastPageFlag; })), false,
       "after the end"},
      {"a fresh packet marked as continued", Joined(Edited(pages, 2, [](Bytes& p) { p[5] |= kContinuedFlag; })), false,
       "continues no packet"},
      {"a continued packet not marked so",
       Joined(Edited(longComment, 2, [](Bytes& p) { p[5] = static_cast<std::uint8_t>(p[5] & ~kContinuedFlag); })),
       false, "does not continue"},
      {"a granule position where no packet ends", Joined(Edited(longComment, 1, [](Bytes& p) { SetGranule(p, 0); })),
       false, "no packet ends"},
      {"a header page with granule position 5", Joined(Edited(pages, 1, [](Bytes& p) { SetGranule(p, 5); })), false,
       "header page"},
      {"a granule position that goes back",
       Joined(Edited(pages, 4, [&](Bytes& p) { SetGranule(p, GranuleOf(pages[3]) - 1); })), false, "goes back"},
      {"a second packet on the first page",
       Joined(Edited(pages, 0,
                     [](Bytes& p) {
                       // Byte 27 holds the identification header's one lacing value; a 0 after it,
                       // with the count raised to 2, closes a second, empty packet on the first
                       // page.
                       p.insert(p.begin() + 28, 0);  // a lacing value of 0: an empty packet
                       p[26] = 2;
                     })),
       false, "first page"},

      {"an identification header of 31 bytes", WithPacket(0, [](Bytes& p) { p.push_back(0); }), false, "first page"},
      {"Vorbis version 1", WithPacket(0, [](Bytes& p) { Put32(p, 7, 1); }), false, "version 1"},
      {"no channels", WithPacket(0, [](Bytes& p) { p[11] = 0; }), false, "0 channels"},
      {"nine channels", WithPacket(0, [](Bytes& p) { p[11] = 9; }), false, "9 channels"},
      {"rate 0", WithPacket(0, [](Bytes& p) { Put32(p, 12, 0); }), false, "0 frames per second"},
      {"rate 99", WithPacket(0, [](Bytes& p) { Put32(p, 12, 99); }), false, "99 frames"},
      {"rate 200,001", WithPacket(0, [](Bytes& p) { Put32(p, 12, 200001); }), false, "200001 frames"},
      {"a short block of 2^5", WithPacket(0, [](Bytes& p) { p[28] = 0xB5; }), false, "block sizes"},
      {"a long block of 2^14", WithPacket(0, [](Bytes& p) { p[28] = 0xE8; }), false, "block sizes"},
      {"a short block longer than the long one", WithPacket(0, [](Bytes& p) { p[28] = 0x8B; }), false, "block sizes"},
      {"no framing bit after the identification", WithPacket(0, [](Bytes& p) { p[29] = 0; }), false, "framing"},

      {"no comment header", WithPacket(1, [](Bytes& p) { p[0] = 4; }), false, "no comment header"},
      {"a vendor string past the header", WithPacket(1, [](Bytes& p) { Put32(p, 7, 0xFFFFFFFF); }), false, "vendor"},
      {"more comments than the header holds",
       WithPacket(1,
                  [](Bytes& p) {
                    const std::size_t countAt = CommentCountAt(p);
                    // The count is set to 1000, far more comments than the header has bytes for.
                    Put32(p, countAt, 1000);
                  }),
       false, "runs past"},
      {"a comment past the header",
       WithPacket(1,
                  [](Bytes& p) {
                    const std::size_t countAt = CommentCountAt(p);
                    // Comment 0's length field sits just after the count; 0x7FFFFFFF bytes run far
                    // past the header's end.
                    Put32(p, countAt + 4, 0x7FFFFFFF);
                  }),
       false, "comment 0 runs past"},
      {"no framing bit after the comments", WithPacket(1, [](Bytes& p) { p.back() = 0; }), false, "framing"},
      {"no setup header", WithPacket(2, [](Bytes& p) { p[0] = 4; }), false, "no setup header"},
      {"audio on the page of the setup header", Joined(Paginate(Stream(), {.headersEndTheirPage = false})), false,
       "setup header"},
      {"a header packet among the audio", WithPacket(5, [](Bytes& p) { p[0] |= 1; }), false, "where audio belongs"},
      {"headers and no audio",
       [] {
         VorbisStream headers = Stream();
         // Only the three header packets are kept.
         headers.packets.resize(3);
         return Joined(Paginate(headers));
       }(),
       false, "no audio"},
  };
}

TEST(OggVorbis, AcceptsAndRefusesAsDescribed) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto checked = CheckOggVorbis(c.bytes);
    ASSERT_EQ(checked.has_value(), c.accepted) << checked.error();
    if (!checked) {
      EXPECT_NE(checked.error().find(c.why), std::string::npos) << checked.error();
      continue;
    }
    // A keptSize of 0 means the whole input should be handed on.
    const Bytes kept(c.bytes.begin(),
                     c.bytes.begin() + static_cast<std::ptrdiff_t>(c.keptSize != 0 ? c.keptSize : c.bytes.size()));
    EXPECT_EQ(checked->bytes.size(), kept.size());
    // The reference decoder plays what is handed on exactly as the checked
    // pages, and finds no comment in it.
    const auto before = DecodeOggVorbis(kept);
    const auto after = DecodeOggVorbis(checked->bytes);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(after.has_value()) << "the decoder cannot open what was handed on";
    EXPECT_EQ(after->samples, before->samples);
    EXPECT_EQ(after->comments, 0);
    EXPECT_EQ(checked->channels, after->channels);
    EXPECT_EQ(checked->rate, static_cast<std::uint32_t>(after->rate));
    // What was handed on passes again unchanged.
    auto again = CheckOggVorbis(checked->bytes);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->bytes, checked->bytes);
  }
}

TEST(OggVorbis, CountsPagesAndAudioPackets) {
  const Pages pages = SeveralPages();
  const auto checked = CheckOggVorbis(Joined(pages));
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(checked->pages, pages.size());
  // Every packet after the three headers counts as audio.
  EXPECT_EQ(checked->audioPackets, Stream().packets.size() - 3);
  EXPECT_EQ(checked->channels, 1);
  EXPECT_EQ(checked->rate, 44100u);
}

// Every prefix of a file is checked safely: refused, or its whole pages are
// what is handed on.
TEST(OggVorbis, EveryTruncationIsSafe) {
  // A short tone at two audio packets a page gives many small pages, so prefixes end inside many
  // different pages.
  const VorbisStream shortTone = EncodeVorbis(kMono, Tone(kMono, 440, 0.1), {"TITLE=Short"});
  const Pages pages = Paginate(shortTone, {.audioPacketsPerPage = 2});
  const Bytes whole = Joined(pages);
  std::vector<std::size_t> pageEnds;
  std::size_t end = 0;
  // The end offset of each page: pages of 58, 120 and 3000 bytes end at 58, 178 and 3178.
  for (const Bytes& page : pages) pageEnds.push_back(end += page.size());

  // The number of accepted prefixes must equal the count of lengths from pageEnds[2] to
  // whole.size(): a first audio page ending at 3000 in a 3500-byte file gives 501.
  std::size_t accepted = 0;
  // Every length from 0 up to and including the whole file.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const auto checked = CheckOggVorbis(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    if (!checked) continue;
    ++accepted;
    // The last whole page within the prefix.
    std::size_t expected = 0;
    for (const std::size_t pageEnd : pageEnds) {
      if (pageEnd <= length) expected = pageEnd;
    }
    ASSERT_EQ(checked->bytes.size(), expected) << "prefix of " << length;
  }
  // From the end of the first audio page on, every prefix plays.
  EXPECT_EQ(accepted, whole.size() - pageEnds[2] + 1);
}

}  // namespace
}  // namespace tl::test

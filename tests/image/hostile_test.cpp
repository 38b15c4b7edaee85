// Damaged and hostile pictures: every one must give an error value that names
// its file type, never a crash (run these under the sanitizers too).

#include <png.h>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "platform/image/image_decode.h"
#include "tests/image/image_fixtures.h"

namespace tl {
namespace {

using test::Bytes;

// One known-good picture: bytesPerPixel sets the exact byte limit in
// LimitsAreExactAndCheckedForEveryType, and optionalTail sets how far
// EveryCutShortOfThePictureFails cuts.
struct Fixture {
  const char* name;
  Bytes bytes;
  std::size_t bytesPerPixel;
  std::size_t optionalTail;  // trailing bytes whose loss still leaves a whole picture
};

// One valid 8 × 8 picture of each file type and storage form.
std::vector<Fixture> ValidFixtures() {
  // Every fixture is 8 × 8, which the limit test relies on when it builds its limits from 8.
  constexpr std::uint32_t kSide = 8;
  Bytes rgba, rgb, indices;
  for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
    // i runs to 63, so v reaches at most 189 and never wraps; 255 - v stays positive too.
    const auto v = static_cast<std::uint8_t>(i * 3);
    // Alpha is a fixed 200, so the PNG really carries an alpha channel.
    rgba.insert(rgba.end(), {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(i), 200});
    rgb.insert(rgb.end(), {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(i)});
    indices.push_back(static_cast<std::uint8_t>(i % 4));
  }
  // Each BMP row is the first 24 bytes of rgb, so all eight rows are the same.
  std::vector<Bytes> rows(kSide, Bytes(rgb.begin(), rgb.begin() + kSide * 3));
  test::GifFrameSpec frame{.width = kSide, .height = kSide, .delayCentiseconds = 5, .indices = indices};
  test::GifFrameSpec second = frame;
  second.left = 2;
  second.width = 4;
  second.interlaced = true;
  // EncodeGif reads indices.at(y * width + x), so the list must hold at least 4 × 8 = 32 entries;
  // resize keeps the first 32.
  second.indices.resize(4 * kSide);
  Bytes rle;  // alternating runs and raw packets
  for (std::uint32_t i = 0; i < kSide * kSide; i += 8) {
    // A packet header with the high bit set is a run: 0x83 repeats one 3-byte colour four times,
    // and 0x03 is followed by four raw 3-byte pixels, so each pass covers the 8 pixels of the loop
    // step.
    rle.insert(rle.end(), {0x83, 1, 2, 3, 0x03, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  }
  // PNG may lose its last 12 bytes (the IEND chunk) and GIF its 1-byte trailer and still decode;
  // the other formats may lose nothing.
  return {
      {"PNG", test::EncodePngWith(kSide, kSide, PNG_FORMAT_RGBA, rgba), 4, 12},
      {"JPEG", test::EncodeJpeg(kSide, kSide, test::JpegInput::Rgb, rgb), 4, 0},
      {"GIF", test::EncodeGif(kSide, kSide, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {frame, second}), 4, 1},
      {"BMP", test::BuildBmp({.width = kSide, .height = kSide, .rows = rows}), 4, 0},
      {"TGA", test::BuildTga({.imageType = 10, .width = kSide, .height = kSide, .data = rle}), 4, 0},
      {"DDS",
       test::BuildDds({.width = kSide,
                       .height = kSide,
                       .pixelFlags = test::kDdsFourCC,
                       .fourCC = test::FourCC("DXT1"),
                       .data = Bytes(4 * 8, 0x5A)}),
       4, 0},
      {"DDS",
       test::BuildDds({.width = kSide,
                       .height = kSide,
                       .pixelFlags = test::kDdsFourCC,
                       .fourCC = 60,
                       .data = Bytes(kSide * kSide * 2, 0x81)}),
       2, 0},
  };
}

::testing::AssertionResult FailsNaming(const Bytes& bytes, const std::string& type, const DecodeLimits& limits = {}) {
  // The check passes only when decoding fails and the message begins with the type followed by ":
  // ".
  auto image = DecodeImage(bytes, limits);
  if (image) return ::testing::AssertionFailure() << "decoded " << image->width << " x " << image->height;
  // rfind with position 0 looks only at the start, so it returns 0 just when the message begins
  // with the prefix.
  if (image.error().rfind(type + ": ", 0) != 0) {
    return ::testing::AssertionFailure() << "error does not name " << type << ": " << image.error();
  }
  return ::testing::AssertionSuccess() << image.error();
}

TEST(ImageHostile, EveryCutShortOfThePictureFails) {
  for (const Fixture& f : ValidFixtures()) {
    // Each full file must decode first; otherwise a failing cut would say nothing about
    // truncation.
    ASSERT_TRUE(DecodeImage(f.bytes)) << f.name;
    // keep runs from 0 up to size - optionalTail - 1; for PNG that is every length short of the
    // final 12 bytes.
    for (std::size_t keep = 0; keep + f.optionalTail < f.bytes.size(); ++keep) {
      const Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(keep));
      auto image = DecodeImage(cut);
      // GIF is let through only when the cut leaves exactly one whole frame; any other success
      // still counts as a failure below.
      if (image && f.name == std::string("GIF")) {
        // A GIF cut where a frame ends reads like one without its trailer: the
        // whole frames before the cut are a valid (shorter) animation.
        EXPECT_EQ(image->frames.size(), 1u) << "cut to " << keep;
        continue;
      }
      EXPECT_FALSE(image) << f.name << " cut to " << keep << " of " << f.bytes.size() << " bytes";
      EXPECT_FALSE(image.error().empty()) << f.name << " cut to " << keep;
    }
  }
}

TEST(ImageHostile, LimitsAreExactAndCheckedForEveryType) {
  for (const Fixture& f : ValidFixtures()) {
    // The GIF fixture has two frames, and each one counts against the byte limit.
    const std::uint64_t frames = f.name == std::string("GIF") ? 2 : 1;
    // For the PNG fixture this is 8 × 8 × 4 × 1 = 256 bytes, and 256 must pass.
    const DecodeLimits exact{8, 8, 8 * 8 * f.bytesPerPixel * frames};
    EXPECT_TRUE(DecodeImage(f.bytes, exact)) << f.name;
    const DecodeLimits narrow{7, 8, exact.maxTotalBytes};
    const DecodeLimits low{8, 7, exact.maxTotalBytes};
    const DecodeLimits small{8, 8, exact.maxTotalBytes - 1};
    // Each of the three limits is one short of the picture on one axis: width 7, height 7 or 255
    // bytes for PNG. Each must fail with the type named.
    for (const DecodeLimits& limits : {narrow, low, small}) {
      EXPECT_TRUE(FailsNaming(f.bytes, f.name, limits)) << f.name;
    }
  }
}

// Patches a JPEG's frame header (SOF0: FF C0, length, precision, height, width).
Bytes JpegWithSize(std::uint16_t width, std::uint16_t height) {
  Bytes bytes = test::EncodeJpeg(8, 8, test::JpegInput::Grey, Bytes(64, 100));
  // The bound i + 8 < size keeps bytes[i + 8] inside the buffer.
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // After FF C0 come the 2-byte length and the 1-byte precision, so height starts at i + 5 and
      // width at i + 7, both big-endian.
      bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
      bytes[i + 6] = static_cast<std::uint8_t>(height);
      bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
      bytes[i + 8] = static_cast<std::uint8_t>(width);
      return bytes;
    }
  }
  // The test is marked failed, but the unpatched bytes are still returned, so the remaining cases
  // still run.
  ADD_FAILURE() << "no SOF0 marker";
  return bytes;
}

// A GIF with a 1 × 1 canvas, two global colours and one frame descriptor of the
// given size, followed by a little LZW data.
Bytes GifWithFrameSize(std::uint16_t width, std::uint16_t height) {
  test::ByteWriter w;
  for (char c : std::string("GIF89a")) w.U8(static_cast<std::uint8_t>(c));
  // Screen 1 × 1, written little-endian. Flags 0x80 set the global colour table with a size field
  // of 0, which is 2 entries. Background index and aspect are 0.
  w.U16(1).U16(1).U8(0x80).U8(0).U8(0);
  w.U8(0).U8(0).U8(0).U8(255).U8(255).U8(255);
  // Image separator, origin 0,0, the given size, and flags 0: no local table and not interlaced.
  w.U8(0x2C).U16(0).U16(0).U16(width).U16(height).U8(0);
  // LZW minimum code size 2, one 2-byte data sub-block, the block terminator 0, and the trailer
  // 0x3B.
  w.U8(2).U8(2).U8(0x4C).U8(0x01).U8(0).U8(0x3B);
  return w.bytes;
}

// Encodes a valid 2 × 2 GIF, then overwrites the screen width and height stored little-endian at
// bytes 6 to 9, right after the 6-byte signature.
Bytes GifWithScreen(std::uint16_t width, std::uint16_t height) {
  Bytes bytes = test::EncodeGif(2, 2, {{0, 0, 0}, {255, 0, 0}}, {{.width = 2, .height = 2, .indices = {0, 1, 1, 0}}});
  bytes[6] = static_cast<std::uint8_t>(width);
  bytes[7] = static_cast<std::uint8_t>(width >> 8);
  bytes[8] = static_cast<std::uint8_t>(height);
  bytes[9] = static_cast<std::uint8_t>(height >> 8);
  return bytes;
}

// A 24-bit BMP holding 12 bytes of pixels whose header claims width × height.
Bytes BmpWithSize(std::int32_t width, std::int32_t height) {
  // Width sits at 14 + 4 = 18 and height at 22. Casting to uint32 writes negatives in two's
  // complement, so INT32_MIN becomes 0x80000000.
  Bytes bytes = test::BuildBmp({.width = 4, .height = 1, .rows = {Bytes(12, 0)}});
  for (int i = 0; i < 4; ++i) {
    bytes[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
    bytes[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
  }
  return bytes;
}

// A fixed-seed linear congruential generator gives the same bytes on every run. A prefix already
// at least length long is returned unchanged.
Bytes Garbage(Bytes prefix, std::size_t length) {
  std::uint32_t state = 12345;
  while (prefix.size() < length) {
    state = state * 1103515245u + 12345u;
    // Only the low 8 bits of state >> 16 are kept.
    prefix.push_back(static_cast<std::uint8_t>(state >> 16));
  }
  return prefix;
}

TEST(ImageHostile, DamagedHeadersFailCleanly) {
  // Lifting every limit to its maximum means only the decoder's own overflow and length checks can
  // reject these inputs.
  const DecodeLimits unlimited{std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
                               std::numeric_limits<std::uint64_t>::max()};
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    const char* type;
    const char* reason;  // part of the message
    // Left as {} for most cases, so the default DecodeLimits apply.
    DecodeLimits limits;
  };
  const Case cases[] = {
      // Over the size limits, seen in the header before anything is allocated.
      {"PNG 100000 wide",
       [] { return test::EncodePngWith(100000, 1, PNG_FORMAT_GRAY, Bytes(100000, 7)); },
       "PNG",
       "over the limit",
       {}},
      {"JPEG 20000 wide", [] { return JpegWithSize(20000, 8); }, "JPEG", "over the limit", {}},
      {"GIF 50000 wide", [] { return GifWithScreen(50000, 2); }, "GIF", "over the limit", {}},
      {"BMP 100000 wide", [] { return BmpWithSize(100000, 1); }, "BMP", "over the limit", {}},
      {"TGA 20000 wide", [] { return test::BuildTga({.width = 20000, .height = 1}); }, "TGA", "over the limit", {}},
      {"DDS 100000 wide",
       [] { return test::BuildDds({.width = 100000, .height = 1, .pixelFlags = test::kDdsFourCC, .fourCC = 21}); },
       "DDS",
       "over the limit",
       {}},
      // width × height × 4 past 64 bits, with every limit lifted.
      {"DDS size overflow",
       [] {
         // 2^31 × 2^31 × 4 is 2^64, one past the largest uint64, so the product has to be checked
         // before it is used.
         return test::BuildDds(
             {.width = 0x80000000, .height = 0x80000000, .pixelFlags = test::kDdsFourCC, .fourCC = 21});
       },
       "DDS", "needs more than the limit", unlimited},
      {"BMP 2^31 x 2^31 under lifted limits",
       [] { return BmpWithSize(0x7FFFFFFF, std::numeric_limits<std::int32_t>::min()); }, "BMP", "too long", unlimited},
      {"TGA under lifted limits", [] { return test::BuildTga({.width = 0xFFFF, .height = 0xFFFF}); }, "TGA",
       "past the end", unlimited},
      // Zero sizes.
      {"JPEG zero high", [] { return JpegWithSize(8, 0); }, "JPEG", "", {}},
      {"GIF zero screen", [] { return GifWithScreen(0, 0); }, "GIF", "zero size", {}},
      {"BMP zero wide", [] { return BmpWithSize(0, 1); }, "BMP", "zero", {}},
      {"TGA zero high",
       [] {
         // Three bytes of data are there, so only the zero height can be the cause.
         return test::BuildTga({.width = 1, .height = 0, .data = {1, 2, 3}});
       },
       "TGA",
       "zero size",
       {}},
      {"DDS zero wide",
       [] {
         return test::BuildDds(
             {.width = 0, .height = 4, .pixelFlags = test::kDdsFourCC, .fourCC = test::FourCC("DXT1")});
       },
       "DDS",
       "zero size",
       {}},
      // Data claimed but not there.
      {"DDS claims 64 × 64 DXT5 with 100 bytes",
       [] {
         // 64 × 64 DXT5 is 16 × 16 blocks of 16 bytes, which gives the 4096 bytes the message must
         // quote.
         return test::BuildDds({.width = 64,
                                .height = 64,
                                .pixelFlags = test::kDdsFourCC,
                                .fourCC = test::FourCC("DXT5"),
                                .data = Bytes(100, 0)});
       },
       "DDS",
       "needs 4096 bytes",
       {}},
      {"BMP pixel offset past the end",
       [] {
         Bytes b = BmpWithSize(4, 1);
         // Bytes 10 and 11 are the low half of the little-endian pixel offset; writing F0 FF makes
         // the offset at least 0xFFF0, far beyond the small file.
         b[10] = 0xF0;
         b[11] = 0xFF;
         return b;
       },
       "BMP",
       "past the end",
       {}},
      {"BMP palette overlapping the pixels, past the end",
       [] {
         Bytes b = test::BuildBmp({.width = 1, .height = 1, .bitCount = 8, .palette = {0xFFFFFF}, .rows = {{0}}});
         // Byte 10 moves the pixel data to offset 14, the start of the info header. Byte 46 (14 +
         // 32) is the colours-used field, and 0 there means a full palette that overlaps the
         // pixels and runs past the end.
         b[10] = 14;
         b[46] = 0;
         return b;
       },  // 0 colours used: all 256
       "BMP",
       "palette",
       {}},
      {"BMP unknown header size",
       [] {
         Bytes b = BmpWithSize(4, 1);
         // Byte 14 is the low byte of the info header size; 41 is not any size the decoder
         // accepts.
         b[14] = 41;
         return b;
       },
       "BMP",
       "header size",
       {}},
      {"BMP non-contiguous bit field",
       [] {
         // The red mask 0xF0F0 has gaps between its set bits.
         return test::BuildBmp({.width = 1,
                                .height = 1,
                                .bitCount = 32,
                                .compression = 3,
                                .masks = {0xF0F0, 0xFF0000, 0xFF},
                                .rows = {Bytes(4, 0)}});
       },
       "BMP",
       "contiguous",
       {}},
      {"BMP run-length",
       [] {
         return test::BuildBmp(
             {.width = 1, .height = 1, .bitCount = 8, .compression = 1, .palette = {0}, .rows = {{0}}});
       },
       "BMP",
       "run-length",
       {}},
      {"GIF frame far larger than its canvas", [] { return GifWithFrameSize(0xFFFF, 0xFFFF); }, "GIF", "limit", {}},
      {"GIF without colour table",
       [] {
         // Clearing byte 10 drops the global-table flag, and the erase removes the six palette
         // bytes at 13 to 18 (6 signature + 7 screen bytes), so the frame has no colour table at
         // all.
         Bytes b = GifWithFrameSize(1, 1);
         b[10] = 0;
         b.erase(b.begin() + 13, b.begin() + 19);
         return b;
       },
       "GIF",
       "colour table",
       {}},
      {"DDS cube map",
       [] {
         return test::BuildDds({.width = 4,
                                .height = 4,
                                .pixelFlags = test::kDdsFourCC,
                                .fourCC = 21,
                                .caps2 = 0xFE00,
                                .data = Bytes(64 * 6, 0)});
       },
       "DDS",
       "cube",
       {}},
      {"DDS extended header",
       [] {
         return test::BuildDds({.width = 4,
                                .height = 4,
                                .pixelFlags = test::kDdsFourCC,
                                .fourCC = test::FourCC("DX10"),
                                .data = Bytes(64, 0)});
       },
       "DDS",
       "DX10",
       {}},
      {"DDS unknown FourCC",
       [] {
         // The message must quote the unrecognised code itself.
         return test::BuildDds({.width = 4,
                                .height = 4,
                                .pixelFlags = test::kDdsFourCC,
                                .fourCC = test::FourCC("ATI2"),
                                .data = Bytes(64, 0)});
       },
       "DDS",
       "ATI2",
       {}},
      {"TGA colour-mapped",
       [] { return test::BuildTga({.imageType = 1, .width = 1, .height = 1, .depth = 8, .data = {0}}); },
       "TGA",
       "colour-mapped",
       {}},
      // Garbage, bare and behind each signature.
      {"text",
       [] {
         // Input matching no signature is reported under the type name "picture".
         Bytes b;
         for (char c : std::string("this is not a picture at all")) b.push_back(static_cast<std::uint8_t>(c));
         return b;
       },
       "picture",
       "none of",
       {}},
      {"empty", [] { return Bytes{}; }, "picture", "0 bytes", {}},
      {"PNG signature then garbage",
       [] {
         // Each signature case pads to 300 bytes with the same pseudo-random tail; an empty reason
         // matches any message, because find("") returns 0.
         return Garbage({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 300);
       },
       "PNG",
       "",
       {}},
      {"JPEG signature then garbage",
       [] {
         return Garbage({0xFF, 0xD8, 0xFF}, 300);
       },
       "JPEG",
       "",
       {}},
      {"GIF signature then garbage",
       [] {
         return Garbage({'G', 'I', 'F', '8', '9', 'a'}, 300);
       },
       "GIF",
       "",
       {}},
      {"BMP signature then garbage",
       [] {
         return Garbage({'B', 'M'}, 300);
       },
       "BMP",
       "",
       {}},
      {"DDS signature then garbage",
       [] {
         return Garbage({'D', 'D', 'S', ' '}, 300);
       },
       "DDS",
       "",
       {}},
  };
  // Every case must fail, its message must start with "type: ", and the message must contain the
  // reason.
  for (const Case& c : cases) {
    const Bytes bytes = c.make();
    auto image = DecodeImage(bytes, c.limits);
    // ASSERT rather than EXPECT, because error() is read on the next lines and has to come from a
    // failed result.
    ASSERT_FALSE(image) << c.name;
    EXPECT_EQ(image.error().rfind(std::string(c.type) + ": ", 0), 0u) << c.name << ": " << image.error();
    EXPECT_NE(image.error().find(c.reason), std::string::npos) << c.name << ": " << image.error();
  }
}

// Each frame decodes to 4 × 4 × 4 = 64 bytes; three frames make 192.
TEST(ImageHostile, GifFramesCountTowardsTheByteLimit) {
  // 4 × 4 canvas, 3 frames: 192 bytes decoded.
  test::GifFrameSpec frame{.width = 4, .height = 4, .indices = Bytes(16, 1)};
  const Bytes gif = test::EncodeGif(4, 4, {{0, 0, 0}, {255, 0, 0}}, {frame, frame, frame});
  EXPECT_TRUE(DecodeImage(gif, {16384, 16384, 192}));
  // One byte below the total makes the whole GIF fail, even though two frames would still fit.
  EXPECT_TRUE(FailsNaming(gif, "GIF", {16384, 16384, 191}));
}

}  // namespace
}  // namespace tl

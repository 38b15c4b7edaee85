/*
 * Builds test pictures in memory: PNG through libpng's simplified write API, JPEG through libjpeg,
 * GIF through giflib, and BMP, TGA, DDS and a JPEG EXIF segment laid out byte by byte with
 * ByteWriter. ByteWriter appends little-endian fields and returns itself, so a header is written
 * as one chain of calls whose order is the field order of the format. The PNG and GIF encoders
 * throw std::runtime_error when the library reports a failure. Every builder returns a fresh Bytes
 * owned by the caller.
 */
#include "tests/image/image_fixtures.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <stdexcept>

namespace tl::test {

ByteWriter& ByteWriter::U8(std::uint32_t v) {
  bytes.push_back(static_cast<std::uint8_t>(v));
  return *this;
}
// Low byte first, so U32(0x11223344) appends 44 33 22 11.
ByteWriter& ByteWriter::U16(std::uint32_t v) { return U8(v & 0xFF).U8(v >> 8); }
ByteWriter& ByteWriter::U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
ByteWriter& ByteWriter::Append(const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return *this;
}
ByteWriter& ByteWriter::Zeros(std::size_t count) {
  bytes.insert(bytes.end(), count, 0);
  return *this;
}

// Runs png_image_write_to_memory twice. The first call, with a null buffer, only reports the
// needed size; the second writes into a buffer of that size.
Bytes EncodePngWith(std::uint32_t width, std::uint32_t height, std::uint32_t format, const Bytes& pixels,
                    const Bytes& colormap) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = format;
  // Entry count is the colormap bytes divided by the channels of the format without its colormap
  // flag; for example, 12 bytes under RGB gives 4 entries.
  png.colormap_entries =
      static_cast<png_uint_32>(colormap.size() / PNG_IMAGE_SAMPLE_CHANNELS(format & ~PNG_FORMAT_FLAG_COLORMAP));
  png_alloc_size_t size = 0;
  const void* map = colormap.empty() ? nullptr : colormap.data();
  if (png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, map) == 0) {
    throw std::runtime_error(std::string("PNG fixture: ") + png.message);
  }
  Bytes bytes(size);
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, map) == 0) {
    throw std::runtime_error(std::string("PNG fixture: ") + png.message);
  }
  // The second call may report a smaller size than the first, so the buffer is trimmed to it.
  bytes.resize(size);
  return bytes;
}

Bytes EncodeJpeg(std::uint32_t width, std::uint32_t height, JpegInput input, const Bytes& pixels, int quality) {
  // Valid fixtures only: libjpeg's default error handler (which exits) never fires.
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  // Grey gives 1 component, Rgb gives 3, and anything else is treated as 4-component CMYK.
  cinfo.input_components = input == JpegInput::Grey ? 1 : input == JpegInput::Rgb ? 3 : 4;
  cinfo.in_color_space = input == JpegInput::Grey ? JCS_GRAYSCALE : input == JpegInput::Rgb ? JCS_RGB : JCS_CMYK;
  // jpeg_set_defaults reads in_color_space, so the colour space has to be set before it is called.
  jpeg_set_defaults(&cinfo);
  // TRUE forces baseline-compatible quantisation tables.
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Full-resolution chroma, so that colours of small blocks stay where they are.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // pixels must hold height × stride bytes; each scanline is read at next_scanline × stride.
  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The bytes are copied out before the compressor is destroyed. The buffer from jpeg_mem_dest is
  // then released with free.
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
}

// Builds an APP1 Exif segment holding a TIFF header and one directory (extraEntries maker entries,
// then an orientation entry) and puts it right after the 2-byte start-of-image marker.
Bytes WithExifOrientation(const Bytes& jpeg, std::uint16_t orientation, bool bigEndian, std::uint16_t extraEntries) {
  Bytes tiff;
  const auto put16 = [&](std::uint32_t v) {
    const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8), lo = static_cast<std::uint8_t>(v);
    if (bigEndian) {
      tiff.insert(tiff.end(), {hi, lo});
    } else {
      tiff.insert(tiff.end(), {lo, hi});
    }
  };
  const auto put32 = [&](std::uint32_t v) {
    if (bigEndian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  // "II" marks little-endian data and "MM" big-endian, which matches how put16 and put32 order
  // their bytes.
  tiff.insert(tiff.end(), {static_cast<std::uint8_t>(bigEndian ? 'M' : 'I'), static_cast<std::uint8_t>(bigEndian ? 'M' : 'I')});
  put16(42);
  put32(8);  // the first directory follows the header
  // The count includes the orientation entry that follows the extra entries.
  put16(extraEntries + 1u);
  for (std::uint16_t i = 0; i < extraEntries; ++i) {
    put16(0x010F);  // the camera's maker, an ASCII value stored elsewhere
    put16(2);
    put32(8);
    put32(0);
  }
  // Orientation tag, type SHORT, count 1. Its 2-byte value sits inline, padded with 0 to fill the
  // 4-byte value field.
  put16(0x0112);
  put16(3);  // SHORT
  put32(1);
  put16(orientation);
  put16(0);
  put32(0);  // no next directory
  Bytes segment = {0xFF, 0xE1};
  // The length counts its own 2 bytes, "Exif\0\0" and the TIFF data. With no extra entries the
  // TIFF is 8 + 2 + 12 + 4 = 26 bytes, giving 34.
  const std::size_t length = 2 + 6 + tiff.size();
  segment.push_back(static_cast<std::uint8_t>(length >> 8));
  segment.push_back(static_cast<std::uint8_t>(length));
  segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

namespace {

// giflib's output callback: UserData is the Bytes passed to EGifOpen. Returning length reports
// that every byte was written.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// giflib colour maps need a power-of-two size of at least 2, so 3 colours become 4 entries and 5
// become 8, with the extras padded in black.
ColorMapObject* MakeMap(const std::vector<std::array<std::uint8_t, 3>>& colors) {
  std::size_t count = 2;
  while (count < colors.size()) count *= 2;
  std::vector<GifColorType> entries(count, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colors.size(); ++i) entries[i] = {colors[i][0], colors[i][1], colors[i][2]};
  return GifMakeMapObject(static_cast<int>(count), entries.data());
}

void Check(int status, const char* what) {
  if (status == GIF_ERROR) throw std::runtime_error(std::string("GIF fixture: ") + what);
}

}  // namespace

Bytes EncodeGif(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& globalColors,
                const std::vector<GifFrameSpec>& frames) {
  Bytes out;
  int error = 0;
  // out collects the encoded bytes through WriteToBytes; on failure the library's error code lands
  // in error.
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  if (gif == nullptr) throw std::runtime_error("GIF fixture: open");
  // true selects GIF89a, which the graphics control extensions need.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = globalColors.empty() ? nullptr : MakeMap(globalColors);
  // Colour resolution 8 and background index 0; global may be null when no global colours are
  // given.
  Check(EGifPutScreenDesc(gif, width, height, 8, 0, global), "screen");
  for (const GifFrameSpec& frame : frames) {
    if (frame.graphicsControl) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = frame.disposal;
      gcb.DelayTime = frame.delayCentiseconds;
      // A negative transparentIndex means no transparent colour.
      gcb.TransparentColor = frame.transparentIndex < 0 ? NO_TRANSPARENT_COLOR : frame.transparentIndex;
      GifByteType extension[4];
      const auto length = EGifGCBToExtension(&gcb, extension);
      Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "control");
    }
    ColorMapObject* local = frame.localColors.empty() ? nullptr : MakeMap(frame.localColors);
    Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local), "image");
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        // at() throws if the spec holds fewer than width × height indices.
        line[static_cast<std::size_t>(x)] = frame.indices.at(static_cast<std::size_t>(y * frame.width + x));
      }
      Check(EGifPutLine(gif, line.data(), frame.width), "line");
    }
    if (local != nullptr) GifFreeMapObject(local);
  }
  // Closing writes the trailer, after all frames.
  Check(EGifCloseFile(gif, &error), "close");
  if (global != nullptr) GifFreeMapObject(global);
  return out;
}

Bytes BuildBmp(const BmpSpec& spec) {
  // Rows are padded to a multiple of 4 bytes: width 4 at 24 bits is (96 + 31) / 32 × 4 = 12 bytes,
  // and width 1 at 8 bits is 4 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(spec.width) * spec.bitCount + 31) / 32 * 4;
  // The 12-byte core header uses 16-bit width and height fields and 3-byte palette entries.
  const bool core = spec.headerSize == 12;
  // With a 40-byte header, the masks go in a separate block after the header; larger headers hold
  // them inside.
  const bool masksAfterHeader = spec.headerSize == 40 && !spec.masks.empty();
  const std::size_t paletteBytes = spec.palette.size() * (core ? 3 : 4);
  const std::size_t pixelOffset = 14 + spec.headerSize + (masksAfterHeader ? spec.masks.size() * 4 : 0) + paletteBytes;

  ByteWriter w;
  // The file size is written as 0 here and filled in at the end, once the total is known.
  w.U8('B').U8('M').U32(0).U32(0).U32(static_cast<std::uint32_t>(pixelOffset));
  w.U32(spec.headerSize);
  if (core) {
    w.U16(static_cast<std::uint32_t>(spec.width))
        .U16(static_cast<std::uint32_t>(spec.height))
        .U16(1)
        .U16(spec.bitCount);
  } else {
    w.U32(static_cast<std::uint32_t>(spec.width))
        .U32(static_cast<std::uint32_t>(spec.height))
        .U16(1)
        .U16(spec.bitCount);
    w.U32(spec.compression).U32(0).U32(2835).U32(2835);
    // Colours-used is the palette size, so an empty palette writes 0.
    w.U32(static_cast<std::uint32_t>(spec.palette.size())).U32(0);
    std::size_t written = 40;
    if (!masksAfterHeader) {
      // Masks are written only as far as the header has room: 52 bytes holds 3, and 56 or more
      // holds 4.
      for (std::size_t i = 0; i < 4 && written + 4 <= spec.headerSize; ++i, written += 4) {
        w.U32(i < spec.masks.size() ? spec.masks[i] : 0);
      }
    }
    w.Zeros(spec.headerSize - written);
  }
  if (masksAfterHeader) {
    for (std::uint32_t mask : spec.masks) w.U32(mask);
  }
  for (std::uint32_t color : spec.palette) {
    // Palette colours are stored blue, green, red, with a fourth zero byte unless the header is
    // core.
    w.U8(color & 0xFF).U8((color >> 8) & 0xFF).U8((color >> 16) & 0xFF);
    if (!core) w.U8(0);
  }
  for (const Bytes& row : spec.rows) {
    Bytes padded = row;
    // resize pads short rows with zeros and cuts long rows to rowBytes.
    padded.resize(rowBytes, 0);
    w.Append(padded);
  }
  // Fill in the file size.
  const auto size = static_cast<std::uint32_t>(w.bytes.size());
  // The final length is patched into bytes 2 to 5, little-endian.
  for (int i = 0; i < 4; ++i) w.bytes[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  return w.bytes;
}

Bytes BuildTga(const TgaSpec& spec) {
  ByteWriter w;
  // ID length, colour map type 0, image type; the ID text follows the 18-byte header.
  w.U8(static_cast<std::uint32_t>(spec.id.size())).U8(0).U8(spec.imageType);
  w.U16(0).U16(0).U8(0);  // no colour map
  // x and y origin 0, then width, height, bits per pixel and the descriptor byte.
  w.U16(0).U16(0).U16(spec.width).U16(spec.height).U8(spec.depth).U8(spec.descriptor);
  for (char c : spec.id) w.U8(static_cast<std::uint8_t>(c));
  w.Append(spec.data);
  return w.bytes;
}

// The first character goes in the low byte, matching how the 4 bytes read as a little-endian
// uint32.
std::uint32_t FourCC(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[0])) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[3])) << 24);
}

Bytes BuildDds(const DdsSpec& spec) {
  constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000, kMipMapCount = 0x20000;
  ByteWriter w;
  w.U8('D').U8('D').U8('S').U8(' ');
  // The header size is 124. The mip-count flag is set only when mipMapCount is nonzero.
  w.U32(124).U32(kCaps | kHeight | kWidth | kPixelFormat | (spec.mipMapCount != 0 ? kMipMapCount : 0));
  // Height comes before width; pitch and depth are left at 0.
  w.U32(spec.height).U32(spec.width).U32(0).U32(0).U32(spec.mipMapCount);
  w.Zeros(11 * 4);
  // The pixel format block begins with its size, 32, then the flags, fourCC and bit count.
  w.U32(32).U32(spec.pixelFlags).U32(spec.fourCC).U32(spec.bitCount);
  for (std::uint32_t mask : spec.masks) w.U32(mask);
  w.U32(0x1000).U32(spec.caps2).U32(0).U32(0).U32(0);
  // Pixel data follows the header directly; no extended header is written, whatever the fourCC.
  w.Append(spec.data);
  return w.bytes;
}

}  // namespace tl::test

// JPEG through libjpeg-turbo.
//
// libjpeg reports a fatal error by calling error_exit, which must not return.
// Ours longjmps back to the setjmp of the stage that called into libjpeg. Each
// stage is a plain function whose locals are all trivial, so the jump skips no
// destructor; the C++ objects (the pixel vector, the result) live in the caller,
// outside every jump.

#include <climits>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>

#include "platform/image/decode_support.h"

namespace tl::image_detail {

namespace {

// Progressive files with thousands of tiny scans decode very slowly; no real
// encoder writes more than a few dozen.
constexpr int kMaxScans = 500;
// libjpeg-turbo decodes at any number of eighths of the picture's size.
constexpr unsigned kScaleDenominator = 8;

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct JpegSession {
  jpeg_decompress_struct cinfo;
  JpegErrorManager error;
  jpeg_progress_mgr progress;
  bool created;
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->message);
  JumpOut(cinfo);
}

// Warnings are dropped, except running out of data: libjpeg would pad the rest
// of the picture with grey and call it a success, but a cut-off file is a fault.
// Its decoder reads ahead, so a file that lacks only its end marker counts as
// cut off too.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnFatalError(cinfo);
}

void DiscardOutput(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) {
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxScans);
    JumpOut(cinfo);
  }
}

// Our error and progress handlers on a zeroed session.
void StartSession(JpegSession& session) {
  std::memset(&session, 0, sizeof session);
  session.cinfo.err = jpeg_std_error(&session.error.pub);
  session.error.pub.error_exit = OnFatalError;
  session.error.pub.emit_message = OnMessage;
  session.error.pub.output_message = DiscardOutput;
  session.progress.progress_monitor = OnProgress;
}

struct SessionEnd {
  JpegSession& session;
  ~SessionEnd() {
    if (session.created) jpeg_destroy_decompress(&session.cinfo);
  }
};

// Stage 1: header, output colour space, output size: the smallest of libjpeg's
// scales (eighths) that is at least minWidth × minHeight, or the picture's own
// size. False after a libjpeg error.
bool ReadHeader(JpegSession* session, const std::uint8_t* data, unsigned long size, long memoryLimit,
                std::uint32_t minWidth, std::uint32_t minHeight) {
  if (setjmp(session->error.jump) != 0) return false;
  jpeg_create_decompress(&session->cinfo);
  session->created = true;
  session->cinfo.mem->max_memory_to_use = memoryLimit;
  session->cinfo.progress = &session->progress;
  jpeg_mem_src(&session->cinfo, data, size);
  jpeg_read_header(&session->cinfo, TRUE);
  // libjpeg cannot turn CMYK into RGB; we do that after decoding.
  const bool cmyk = session->cinfo.jpeg_color_space == JCS_CMYK || session->cinfo.jpeg_color_space == JCS_YCCK;
  session->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  session->cinfo.scale_denom = kScaleDenominator;
  for (unsigned eighths = 1; eighths <= kScaleDenominator; ++eighths) {
    session->cinfo.scale_num = eighths;
    jpeg_calc_output_dimensions(&session->cinfo);
    if (session->cinfo.output_width >= minWidth && session->cinfo.output_height >= minHeight) break;
  }
  return true;
}

// Stage 2: every scanline into `pixels` (height rows of `pitch` bytes).
bool ReadPixels(JpegSession* session, std::uint8_t* pixels, std::size_t pitch) {
  if (setjmp(session->error.jump) != 0) return false;
  jpeg_start_decompress(&session->cinfo);
  while (session->cinfo.output_scanline < session->cinfo.output_height) {
    JSAMPROW row = pixels + std::size_t{session->cinfo.output_scanline} * pitch;
    if (jpeg_read_scanlines(&session->cinfo, &row, 1) != 1) {
      std::snprintf(session->error.message, sizeof session->error.message, "data ended early");
      return false;
    }
  }
  // What follows the last scan is not needed, so it is not read.
  return true;
}

// Adobe writes CMYK inverted (0 = full ink); other writers store it plain.
void CmykToBgra(std::vector<std::uint8_t>& pixels, bool inverted) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    PutBgra(&pixels[i], static_cast<std::uint8_t>((c * k + 127) / 255), static_cast<std::uint8_t>((m * k + 127) / 255),
            static_cast<std::uint8_t>((y * k + 127) / 255), 255);
  }
}

}  // namespace

Expected<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                                  ImageSize atLeast) {
  JpegSession session;
  StartSession(session);
  const SessionEnd end{session};

  if (bytes.size() > ULONG_MAX) return Fail(ImageFileType::Jpeg, "file too large");
  // libjpeg's own working memory (whole-picture buffers of progressive files)
  // is held to the same budget as the pixels.
  const long memoryLimit = static_cast<long>(std::min<std::uint64_t>(limits.maxTotalBytes, LONG_MAX));
  if (!ReadHeader(&session, bytes.data(), static_cast<unsigned long>(bytes.size()), memoryLimit, atLeast.width,
                  atLeast.height)) {
    return Fail(ImageFileType::Jpeg, session.error.message);
  }
  const jpeg_decompress_struct& cinfo = session.cinfo;
  if (auto fault = CheckPictureSize(cinfo.output_width, cinfo.output_height, 4, 1, limits)) {
    return Fail(ImageFileType::Jpeg, *fault);
  }
  if (cinfo.output_components != 4) {
    return Fail(ImageFileType::Jpeg,
                "unsupported colour space with " + std::to_string(cinfo.num_components) + " components");
  }

  DecodedImage image = MakeImage(ImageFileType::Jpeg, PixelFormat::A8R8G8B8, cinfo.output_width, cinfo.output_height);
  std::vector<std::uint8_t>& pixels = image.frames[0].pixels;
  if (!ReadPixels(&session, pixels.data(), image.pitch)) {
    return Fail(ImageFileType::Jpeg, session.error.message);
  }
  if (cinfo.out_color_space == JCS_CMYK) CmykToBgra(pixels, cinfo.saw_Adobe_marker != 0);
  return image;
}

Expected<ImageSize> ReadJpegSize(std::span<const std::uint8_t> bytes) {
  JpegSession session;
  StartSession(session);
  const SessionEnd end{session};
  if (bytes.size() > ULONG_MAX) return Fail(ImageFileType::Jpeg, "file too large");
  // The header alone: a few kilobytes of working memory at most.
  constexpr long kHeaderMemory = 1 << 20;
  if (!ReadHeader(&session, bytes.data(), static_cast<unsigned long>(bytes.size()), kHeaderMemory, kOwnSize.width,
                  kOwnSize.height)) {
    return Fail(ImageFileType::Jpeg, session.error.message);
  }
  return ImageSize{session.cinfo.image_width, session.cinfo.image_height};
}

}  // namespace tl::image_detail

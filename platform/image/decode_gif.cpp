// GIF through giflib's record-level reader, so that every frame's size is
// checked before its pixels are decoded and frames are composited as they come.
//
// Compositing: the canvas starts fully transparent. Each frame draws its
// rectangle (clipped to the canvas) over the canvas, leaving pixels of the
// transparent index and indices past the colour table untouched; the canvas is
// then copied out as that frame. Before the next frame the disposal method
// applies: "restore to background" clears the rectangle to transparent (as web
// browsers do, ignoring the background colour index), "restore to previous" puts
// back the canvas as it was before the frame was drawn.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/image/decode_support.h"

namespace tl::image_detail {

namespace {

enum class Disposal { Keep, RestoreBackground, RestorePrevious };

// Settings of the graphics control extension, for the next frame only.
struct FrameControl {
  Disposal disposal = Disposal::Keep;
  int transparentIndex = -1;
  std::uint16_t delayCentiseconds = 0;
};

struct ByteSource {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

int ReadFromSource(GifFileType* gif, GifByteType* dest, int length) {
  auto* source = static_cast<ByteSource*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t count = std::min(static_cast<std::size_t>(length), source->bytes.size() - source->offset);
  std::memcpy(dest, source->bytes.data() + source->offset, count);
  source->offset += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string GifReason(int errorCode) {
  const char* text = GifErrorString(errorCode);
  return text != nullptr ? std::string(text) : "error " + std::to_string(errorCode);
}

// The canvas row of each line of a frame of `height` lines, in the order the
// lines are stored (interlaced files store every 8th row first, then the rest in
// three more passes).
std::vector<std::uint32_t> LineOrder(std::uint32_t height, bool interlaced) {
  std::vector<std::uint32_t> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
  static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

FrameControl ParseGraphicsControl(const GifByteType* block) {
  // block[0] is the length (4), then packed fields, delay (LE), transparent index.
  FrameControl control;
  if (block == nullptr || block[0] != 4) return control;
  const unsigned disposal = (block[1] >> 2) & 0x07;
  control.disposal = disposal == 2   ? Disposal::RestoreBackground
                     : disposal == 3 ? Disposal::RestorePrevious
                                     : Disposal::Keep;
  control.delayCentiseconds = Le16(&block[2]);
  if ((block[1] & 0x01) != 0) control.transparentIndex = block[4];
  return control;
}

class GifComposer {
 public:
  GifComposer(GifFileType* gif, const DecodeLimits& limits) : gif_(gif), limits_(limits) {}

  Expected<DecodedImage> Run();

 private:
  std::optional<std::string> ReadExtension();
  std::optional<std::string> ReadFrame();
  std::string LibraryFault() const { return GifReason(gif_->Error); }

  GifFileType* gif_;
  const DecodeLimits& limits_;
  DecodedImage image_;
  std::vector<std::uint8_t> canvas_;
  FrameControl control_;
  std::uint64_t decodedPixels_ = 0;
};

std::optional<std::string> GifComposer::ReadExtension() {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return LibraryFault();
  if (code == GRAPHICS_EXT_FUNC_CODE) control_ = ParseGraphicsControl(block);
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return LibraryFault();
  }
  return std::nullopt;
}

std::optional<std::string> GifComposer::ReadFrame() {
  if (DGifGetImageHeader(gif_) == GIF_ERROR) return LibraryFault();
  const std::string frameName = "frame " + std::to_string(image_.frames.size() + 1);
  const GifImageDesc& desc = gif_->Image;
  if (desc.Left < 0 || desc.Top < 0 || desc.Width < 0 || desc.Height < 0) {
    return frameName + " has a negative position or size";
  }
  const auto frameWidth = static_cast<std::uint32_t>(desc.Width);
  const auto frameHeight = static_cast<std::uint32_t>(desc.Height);

  if (auto fault = CheckPictureSize(image_.width, image_.height, 4, image_.frames.size() + 1, limits_)) {
    return *fault;
  }
  decodedPixels_ += std::uint64_t{frameWidth} * frameHeight;
  if (decodedPixels_ > limits_.maxTotalBytes / 4) {
    return frameName + " brings the decoded pixels over the limit of " + std::to_string(limits_.maxTotalBytes / 4);
  }
  const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif_->SColorMap;
  if (colors == nullptr || colors->Colors == nullptr) return frameName + " has no colour table";

  std::vector<std::uint8_t> previous;
  if (control_.disposal == Disposal::RestorePrevious) previous = canvas_;

  if (frameWidth == 0 || frameHeight == 0) {
    // No pixels, but the compressed data (normally empty) still has to be passed over.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR) return LibraryFault();
    while (block != nullptr) {
      if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) return LibraryFault();
    }
  } else {
    const std::uint32_t left = static_cast<std::uint32_t>(desc.Left);
    const std::uint32_t top = static_cast<std::uint32_t>(desc.Top);
    std::vector<GifPixelType> line(frameWidth);
    for (std::uint32_t row : LineOrder(frameHeight, desc.Interlace)) {
      if (DGifGetLine(gif_, line.data(), desc.Width) == GIF_ERROR) {
        return frameName + ": " + LibraryFault();
      }
      const std::uint64_t y = std::uint64_t{top} + row;
      if (y >= image_.height) continue;
      std::uint8_t* dest = canvas_.data() + y * image_.pitch;
      for (std::uint32_t x = 0; x < frameWidth; ++x) {
        const std::uint64_t canvasX = std::uint64_t{left} + x;
        if (canvasX >= image_.width) break;
        const int index = line[x];
        if (index == control_.transparentIndex || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        PutBgra(dest + canvasX * 4, c.Red, c.Green, c.Blue, 255);
      }
    }
  }

  image_.frames.push_back(ImageFrame{canvas_, control_.delayCentiseconds / 100.0f});

  if (control_.disposal == Disposal::RestoreBackground) {
    const std::uint64_t x0 = std::min<std::uint64_t>(static_cast<std::uint64_t>(desc.Left), image_.width);
    const std::uint64_t x1 = std::min<std::uint64_t>(x0 + frameWidth, image_.width);
    const std::uint64_t y0 = std::min<std::uint64_t>(static_cast<std::uint64_t>(desc.Top), image_.height);
    const std::uint64_t y1 = std::min<std::uint64_t>(y0 + frameHeight, image_.height);
    for (std::uint64_t y = y0; y < y1; ++y) {
      std::fill(canvas_.begin() + static_cast<std::ptrdiff_t>(y * image_.pitch + x0 * 4),
                canvas_.begin() + static_cast<std::ptrdiff_t>(y * image_.pitch + x1 * 4), 0);
    }
  } else if (control_.disposal == Disposal::RestorePrevious) {
    canvas_ = std::move(previous);
  }
  control_ = FrameControl{};
  return std::nullopt;
}

Expected<DecodedImage> GifComposer::Run() {
  const auto width = static_cast<std::uint32_t>(std::max(gif_->SWidth, 0));
  const auto height = static_cast<std::uint32_t>(std::max(gif_->SHeight, 0));
  if (auto fault = CheckPictureSize(width, height, 4, 1, limits_)) return Fail(ImageFileType::Gif, *fault);
  image_.fileType = ImageFileType::Gif;
  image_.format = PixelFormat::A8R8G8B8;
  image_.width = width;
  image_.height = height;
  image_.pitch = width * 4;
  canvas_.assign(std::size_t{image_.pitch} * height, 0);

  const auto* source = static_cast<const ByteSource*>(gif_->UserData);
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &record) == GIF_ERROR) {
      // Many files lack the final trailer byte; ending cleanly after a frame is enough.
      if (!image_.frames.empty() && source->offset == source->bytes.size()) break;
      return Fail(ImageFileType::Gif, LibraryFault());
    }
    std::optional<std::string> fault;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      fault = ReadFrame();
      if (!fault && image_.frames.size() >= limits_.maxFrames) break;
    } else if (record == EXTENSION_RECORD_TYPE) {
      fault = ReadExtension();
    } else if (record == TERMINATE_RECORD_TYPE) {
      break;
    }
    if (fault) return Fail(ImageFileType::Gif, *fault);
  }
  if (image_.frames.empty()) return Fail(ImageFileType::Gif, "no frame");
  image_.hasAlpha = AnyAlphaBelowOpaque(image_);
  return std::move(image_);
}

}  // namespace

Expected<DecodedImage> DecodeGif(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  ByteSource source{bytes};
  int error = 0;
  GifHandle gif(DGifOpen(&source, ReadFromSource, &error));
  if (!gif) return Fail(ImageFileType::Gif, GifReason(error));
  return GifComposer(gif.get(), limits).Run();
}

}  // namespace tl::image_detail

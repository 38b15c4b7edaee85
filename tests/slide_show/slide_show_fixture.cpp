#include "tests/slide_show/slide_show_fixture.h"

#include "archive/file_link.h"
#include "archive/iof_writer.h"
#include "archive/slide_container.h"
#include "platform/image/decoded_image.h"
#include "platform/image/png_encode.h"
#include "scenes/ds_2d_light.h"

namespace tl::test {
namespace {

FileLinkKey PictureLink(std::size_t index) {
  return FileLinkKey{u"slide" + FromUtf8(std::to_string(index)) + u".png", static_cast<std::int64_t>(index)};
}

Bytes PngOf(const SlideSpec& spec) {
  const std::uint32_t color = spec.color;
  DecodedImage image;
  image.width = 32;
  image.height = 18;
  image.pitch = image.width * 4;
  image.hasAlpha = true;
  ImageFrame frame;
  for (std::uint32_t i = 0; i < image.width * image.height; ++i) {
    const std::uint32_t x = i % image.width, y = i / image.width;
    frame.pixels.push_back(spec.pattern ? static_cast<std::uint8_t>(x * 8) : static_cast<std::uint8_t>(color));  // B
    frame.pixels.push_back(spec.pattern ? static_cast<std::uint8_t>(y * 14) : static_cast<std::uint8_t>(color >> 8));  // G
    frame.pixels.push_back(static_cast<std::uint8_t>(color >> 16));  // R
    frame.pixels.push_back(static_cast<std::uint8_t>(color >> 24));  // A
  }
  image.frames.push_back(std::move(frame));
  return EncodePng(image).value();
}

}  // namespace

std::unique_ptr<DS_SlideShow_Light> MakeShow(const std::vector<SlideSpec>& slides) {
  auto show = std::make_unique<DS_SlideShow_Light>();
  for (std::size_t i = 0; i < slides.size(); ++i) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->fadeInSeconds.StoreRaw(slides[i].fadeIn);
    slide->showSeconds.StoreRaw(slides[i].show);
    slide->fadeOutSeconds.StoreRaw(slides[i].fadeOut);
    slide->name.StoreRaw(u"Slide " + FromUtf8(std::to_string(i)));
    slide->scene = std::make_shared<DS_2D_Light>();
    slide->scene->PictureLink().StoreRaw(PictureLink(i));
    slide->scene->Camera().motion.StoreRaw(slides[i].motion);
    slide->scene->Camera().zoom.SetValue(slides[i].zoom);
    show->slides.push_back(std::move(slide));
  }
  return show;
}

Bytes ProjectArchive(const DS_SlideShow_Light& show, const std::vector<SlideSpec>& slides) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  writer.WriteString(u"QLX v 4.0.0");
  show.Write(writer);
  // The store, version 3: the pictures, then empty duration, file and GUID tables.
  WriteItemHeader(writer, u"DS_DocResManager", 3);
  writer.WriteULong(static_cast<std::uint32_t>(slides.size()));
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const FileLinkKey link = PictureLink(i);
    writer.WriteString(link.path);
    writer.WriteInt64(link.stamp);
    writer.WriteULong(1);
    EmbeddedFile record;
    record.name = link.path;
    record.bytes = PngOf(slides[i]);
    writer.WriteFileRecord(record);
  }
  for (int table = 0; table < 3; ++table) writer.WriteULong(0);
  return sink.Take();
}

}  // namespace tl::test

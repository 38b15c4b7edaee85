/*
 * Builds the projects the slide-show tests load, from the real show, slide and scene classes.
 * MakeShow makes one slide per spec, each with a scene whose picture is linked as "slideN.png"
 * with stamp N. ProjectArchive writes the header text and that show, then appends a store holding
 * a matching picture for each spec. Both use the same PictureLink(i), which is how each scene
 * finds its picture in the store when the archive is loaded.
 */
#include "tests/slide_show/slide_show_fixture.h"

#include "archive/iof_writer.h"
#include "document/file_link.h"
#include "scenes/ds_2d_light.h"
#include "show/slide_container.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

// The link key is built the same way by the show and by the store, so slide i's scene resolves to
// picture i.
FileLinkKey PictureLink(std::size_t index) {
  return FileLinkKey{u"slide" + FromUtf8(std::to_string(index)) + u".png", static_cast<std::int64_t>(index)};
}

// 32 × 18: the slide's one colour, or a gradient in blue and green.
Bytes SlidePicture(const SlideSpec& spec) {
  return PngOf(32, 18, [&spec](std::uint32_t x, std::uint32_t y) {
    if (!spec.pattern) return spec.color;
    // The gradient keeps the alpha and red bytes of the colour and writes y × 14 into green and x
    // × 8 into blue; at the corner x = 31, y = 17 this gives green 238 and blue 248.
    return (spec.color & 0xFFFF0000u) | (y * 14 & 0xFFu) << 8 | (x * 8 & 0xFFu);
  });
}

}  // namespace

// The show is returned unsaved; ProjectArchive turns it into bytes together with the same specs.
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

// Picture i is made from slides[i], so the specs passed here must be the ones the show was made
// from.
Bytes ProjectArchive(const DS_SlideShow_Light& show, const std::vector<SlideSpec>& slides) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  writer.WriteString(u"QLX v 4.0.0");
  show.Write(writer);
  Bytes archive = sink.Take();
  std::vector<StoredPicture> pictures;
  for (std::size_t i = 0; i < slides.size(); ++i) pictures.push_back({PictureLink(i), SlidePicture(slides[i])});
  const Bytes store = StoreWithPictures(pictures);
  archive.insert(archive.end(), store.begin(), store.end());
  return archive;
}

}  // namespace tl::test

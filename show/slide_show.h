#pragma once
// DS_SlideShow_Light: the project's root item: the slides in play order and the
// background-music files. Every frame the show decides which slide is current
// and how dark the fade between slides is, advances that slide and draws it
// with the fade quad over it.
//
// A show plays on one screen: every call is handed that screen's context.
//
//   show.Prepare(screen);                       // once, after loading
//   show.SetPicturePosition(screen, position);
//   each frame: show.Advance(screen, t); (inside the device's scene) show.Render(screen);
//   around a device reset: show.ReleaseResources(screen); ... show.RestoreResources(screen);
//
// With a PicturePreparer on the screen, only the current and the next slide
// hold their photos (ds_2d_light.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/item.h"
#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"

namespace tl {

namespace gpu {
class Texture;
}
class DS_SlideContainer;
class DS_AudioFile;
struct ScreenContext;

class DS_SlideShow_Light final : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 1;
  // The next slide's photo goes to the device in bands of this many bytes a
  // frame: a 12-megapixel photo decoded for a 1920 × 1080 screen (about 9 MB)
  // takes 9 frames, well within the seconds a slide shows, and no frame
  // copies more than a megabyte of it.
  static constexpr std::size_t kPictureBytesPerFrame = std::size_t{1} << 20;

  DS_SlideShow_Light();
  ~DS_SlideShow_Light() override;

  // Reads the fields (the header already read; every version reads the same).
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void Render(ScreenContext& screen);
  void ReleaseResources(ScreenContext& screen);
  void RestoreResources(ScreenContext& screen);
  // `time`: the host's absolute time in seconds.
  void Advance(ScreenContext& screen, float time);

  // Prepares every slide in order (scenes, then run-time objects).
  void Prepare(ScreenContext& screen);
  void SetPicturePosition(ScreenContext& screen, std::int32_t position);

  // The fade applied over the current slide: 0 clear, 1 black.
  float FadeFactor() const { return fadeFactor_; }
  const std::shared_ptr<DS_SlideContainer>& CurrentSlide() const { return currentSlide; }
  std::size_t CurrentSlideIndex() const;

  std::shared_ptr<DS_SlideContainer> currentSlide;
  std::vector<std::shared_ptr<DS_SlideContainer>> slides;
  std::vector<std::shared_ptr<DS_AudioFile>> audioFiles;
  float slideStart = 0;
  std::uint32_t nextSlide = 1;
  std::unique_ptr<DS_SimpleMesh<DX_V::TLC>> fadeQuad;
  std::size_t pictureBytesPerFrame = kPictureBytesPerFrame;

 private:
  void Activate(ScreenContext& screen);
  // The slide after the current one; null with fewer than two slides.
  DS_SlideContainer* NextSlide() const;
  // Pictures prepared apart are held for the current slide (waiting for it if
  // need be) and the next one (decoding and then sent to the device a band a
  // frame while the current one shows), and let go for every other slide.
  void HoldPictures(ScreenContext& screen);
  void CreateFadeQuad(ScreenContext& screen);
  void SetFadeAlpha(float f);

  float fadeFactor_ = 0;
  // The texture of the last photo let go, written over by the next of its shape.
  std::shared_ptr<gpu::Texture> spareTexture_;
};

}  // namespace tl

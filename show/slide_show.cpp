/*
 * Plays a slide show on a screen. It reads and writes the slide and audio lists, and on each frame
 * it picks the current slide, fades between slides with a quad covering the screen, and streams
 * the next slide's picture. Advance is the clock: the first call starts the first slide as if its
 * fade-in had passed, and later calls switch slides once fade-in, showing time and fade-out have
 * elapsed. Activate and HoldPictures keep pictures only for the current and next slides. The last
 * texture dropped becomes the spare for uploads.
 */
#include "show/slide_show.h"

#include <algorithm>

#include "archive/factory.h"
#include "drawing/screen_context.h"
#include "drawing/screen_view.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/ds_abobj_constructor.h"
#include "scenes/ds_2d_light.h"
#include "show/audio_file.h"
#include "show/slide_container.h"

namespace tl {

DS_SlideShow_Light::DS_SlideShow_Light() = default;
DS_SlideShow_Light::~DS_SlideShow_Light() = default;

void DS_SlideShow_Light::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  // Counts are trusted only as far as the data goes: a list ends at the first
  // item that cannot be read, so a huge stored count cannot spin.
  std::uint32_t slideCount = 0;
  stream.ReadULong(slideCount);
  for (std::uint32_t i = 0; i < slideCount && !stream.Fault(); ++i) {
    std::unique_ptr<DS_SlideContainer> slide = ReadSlide(stream);
    if (!slide) break;
    slides.push_back(std::move(slide));
  }
  if (stream.Fault()) return;
  // The audio list is read only when the slide list ended without a fault.
  std::uint32_t audioCount = 0;
  stream.ReadULong(audioCount);
  for (std::uint32_t i = 0; i < audioCount && !stream.Fault(); ++i) {
    // Each audio file carries its own item header; only its version is used.
    const ItemHeader header = ReadItemHeader(stream);
    auto file = std::make_shared<DS_AudioFile>();
    file->ReadItem(stream, header.version);
    // An audio file is kept only if reading it caused no fault.
    if (stream.Fault()) break;
    audioFiles.push_back(std::move(file));
  }
}

void DS_SlideShow_Light::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, u"DS_SlideShow_Light", kVersion);
  stream.WriteULong(static_cast<std::uint32_t>(slides.size()));
  for (const auto& slide : slides) slide->Write(stream);
  stream.WriteULong(static_cast<std::uint32_t>(audioFiles.size()));
  for (const auto& file : audioFiles) file->Write(stream);
}

void DS_SlideShow_Light::Prepare(ScreenContext& screen) {
  for (const auto& slide : slides) slide->Prepare(screen);
}

void DS_SlideShow_Light::SetPicturePosition(ScreenContext& screen, std::int32_t position) {
  for (const auto& slide : slides) {
    if (slide->scene) slide->scene->SetPicturePosition(screen, position);
  }
}

// Returns slides.size() when there is no current slide or it is not in the list.
std::size_t DS_SlideShow_Light::CurrentSlideIndex() const {
  const auto found = std::find(slides.begin(), slides.end(), currentSlide);
  return static_cast<std::size_t>(found - slides.begin());
}

void DS_SlideShow_Light::Advance(ScreenContext& screen, float time) {
  if (slides.empty()) return;  // nothing to play; loading refuses such a show
  if (!currentSlide) {
    currentSlide = slides.front();
    // Starting the clock fadeInSeconds back puts the first slide past its fade-in: with a 1-second
    // fade-in at time 5, slideStart is 4 and elapsed is already 1.
    slideStart = time - static_cast<float>(currentSlide->fadeInSeconds.Value());
    Activate(screen);
    CreateFadeQuad(screen);
  } else if (slides.size() >= 2) {
    auto a = static_cast<float>(currentSlide->fadeInSeconds.Value());
    auto b = static_cast<float>(currentSlide->fadeOutSeconds.Value());
    auto s = static_cast<float>(currentSlide->showSeconds.Value());
    // For example, fades of 1 and 1 with 8 seconds showing switch once more than 10 seconds have
    // passed since slideStart.
    if (time - slideStart > a + s + b) {
      for (const auto& object : currentSlide->soundObjects) object->SetActive(false);
      // nextSlide is clamped, so a value past the end picks the last slide; the next line wraps it
      // to 0 after the last index, which makes the show loop.
      currentSlide = slides[std::min<std::size_t>(nextSlide, slides.size() - 1)];
      // A switched-to slide starts exactly now, so its fade-in begins, unlike the first slide's.
      slideStart = time;
      nextSlide = nextSlide + 1 < slides.size() ? nextSlide + 1 : 0;
      Activate(screen);
      a = static_cast<float>(currentSlide->fadeInSeconds.Value());
      b = static_cast<float>(currentSlide->fadeOutSeconds.Value());
      s = static_cast<float>(currentSlide->showSeconds.Value());
    }
    const float elapsed = time - slideStart;
    float f = 0;
    // f is the cover's opacity: it falls from 1 to 0 through the fade-in, stays 0 while the slide
    // shows, and rises through the fade-out. With a = 1, an elapsed 0.25 gives 0.75.
    if (elapsed < a) {
      f = (a - elapsed) / a;
    } else if (elapsed > a + s) {
      f = (elapsed - a - s) / b;
    }
    SetFadeAlpha(f);
  }
  // Decoded on the worker, the next photo goes to the device a band a frame.
  if (DS_SlideContainer* next = NextSlide(); next != nullptr && next->scene) {
    // The spare texture is offered for reuse, and pictureBytesPerFrame bounds each band.
    next->scene->UploadPicturePart(screen, pictureBytesPerFrame, spareTexture_);
  }
  // currentSlide is set by this point: the first call sets it, and nothing here resets it to null.
  DS_SlideContainer& slide = *currentSlide;
  if (slide.scene) slide.scene->Advance(screen, time);
  for (const auto& object : slide.visualObjects) object->Advance(screen, time);
  for (const auto& object : slide.soundObjects) object->Advance(screen, time);
}

DS_SlideContainer* DS_SlideShow_Light::NextSlide() const {
  // With one slide there is no next slide to decode or stream.
  if (slides.size() < 2) return nullptr;
  return slides[std::min<std::size_t>(nextSlide, slides.size() - 1)].get();
}

void DS_SlideShow_Light::HoldPictures(ScreenContext& screen) {
  DS_SlideContainer* next = NextSlide();
  for (const auto& slide : slides) {
    // Every other slide's picture is dropped; the last texture dropped becomes the spare, and
    // earlier ones are not kept.
    if (!slide->scene || slide == currentSlide || slide.get() == next) continue;
    if (auto texture = slide->scene->DropPicture()) spareTexture_ = std::move(texture);
  }
  if (currentSlide->scene) {
    currentSlide->scene->RequestPicture(screen);
    // The current picture is requested and then taken in the same call, before the next slide's
    // request goes out.
    currentSlide->scene->TakePicture(screen, true);
  }
  // The next slide's picture decodes while this one shows.
  if (next != nullptr && next->scene) next->scene->RequestPicture(screen);
}

// Runs when a slide becomes current. The picture handling comes first, then the resize to the back
// buffer; a back buffer that is unknown or 0 wide keeps the scene's old size. The camera is armed
// and the visual layers activated before the scene's device resources are restored.
void DS_SlideShow_Light::Activate(ScreenContext& screen) {
  HoldPictures(screen);
  DS_SlideContainer& slide = *currentSlide;
  if (slide.scene) {
    if (const auto back = BackBufferSize(screen.device); back && back->width != 0) {
      slide.scene->Resize(screen, back->width, back->height);
    }
  }
  if (slide.scene) slide.scene->ArmCamera();
  for (const auto& object : slide.visualObjects) object->Layer().OnActivate();
  if (slide.scene) slide.scene->RestoreDeviceResources(screen);
  // The slide's sounds start last; Advance stops them when the slide ends.
  for (const auto& object : slide.soundObjects) object->SetActive(true);
}

void DS_SlideShow_Light::CreateFadeQuad(ScreenContext& screen) {
  // Each call replaces any earlier quad; Advance calls it only once, with the first slide.
  fadeQuad = std::make_unique<DS_SimpleMesh<DX_V::TLC>>();
  // An unknown back buffer gives a quad of zero size.
  const PictureSize back = BackBufferSize(screen.device).value_or(PictureSize{});
  const auto width = static_cast<float>(back.width);
  const auto height = static_cast<float>(back.height);
  fadeQuad->primitiveType = gpu::PrimitiveType::TriangleStrip;
  fadeQuad->primitiveCount = 2;
  // On a failed buffer or lock, the quad stays without vertices; SetFadeAlpha checks its own lock
  // too.
  if (!fadeQuad->CreateVertexBuffer(screen.device, 4, gpu::Usage::Dynamic)) return;
  const std::span<DX_V::TLC> vertices = fadeQuad->LockVertices();
  if (vertices.empty()) return;
  // Bottom-left, top-left, bottom-right, top-right: a strip of two triangles.
  vertices[0] = {0, height, 0, 1, 0};
  vertices[1] = {0, 0, 0, 1, 0};
  vertices[2] = {width, height, 0, 1, 0};
  vertices[3] = {width, 0, 0, 1, 0};
  fadeQuad->UnlockVertices();
  SetFadeAlpha(fadeFactor_);
}

void DS_SlideShow_Light::SetFadeAlpha(float f) {
  fadeFactor_ = f;
  if (!fadeQuad) return;
  const std::span<DX_V::TLC> vertices = fadeQuad->LockVertices();
  if (vertices.empty()) return;
  // A clock that runs backwards would put f outside [0, 1]; the byte must not wrap.
  const float clamped = std::clamp(f, 0.0f, 1.0f);
  // For example, f 0.5 gives alpha 127 (truncated). Only the top byte of each vertex colour takes
  // the alpha; the low 24 bits stay.
  const auto alpha = static_cast<std::uint32_t>(clamped * 255.0f);
  for (DX_V::TLC& vertex : vertices) vertex.color = (vertex.color & 0x00FFFFFFu) | alpha << 24;
  fadeQuad->UnlockVertices();
  // A transparent quad changes no pixel, yet covers the screen: blending it
  // costs a software rasterizer a fifth of a frame. The scene still sets its
  // states, which later draws may rely on; only the triangles are left out.
  fadeQuad->primitiveCount = alpha == 0 ? 0 : 2;
}

void DS_SlideShow_Light::Render(ScreenContext& screen) {
  // Nothing is drawn before the first Advance, or for a slide without a scene.
  if (!currentSlide || !currentSlide->scene) return;
  DS_SlideContainer& slide = *currentSlide;
  slide.scene->RenderSlide(screen, slide.visualObjects);
  slide.scene->FinishFrame(screen);
  // The fade quad is drawn after the slide and its frame finish, so it covers both.
  if (fadeQuad) slide.scene->DrawFadeQuad(screen, *fadeQuad);
}

void DS_SlideShow_Light::ReleaseResources(ScreenContext& screen) {
  // The spare texture goes with the device resources, and every slide releases its resources, not
  // only the current one.
  spareTexture_.reset();
  for (const auto& slide : slides) slide->ReleaseResources(screen);
}

void DS_SlideShow_Light::RestoreResources(ScreenContext& screen) {
  // Only the current slide is restored; the others restore when Activate makes them current.
  if (currentSlide && currentSlide->scene) currentSlide->scene->RestoreDeviceResources(screen);
}

}  // namespace tl

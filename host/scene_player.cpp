#include "host/scene_player.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "document/doc_res_gpu.h"
#include "drawing/vertex_formats.h"
#include "platform/base/diagnostic_text.h"
#include "platform/gpu/device.h"
#include "platform/gpu/picture_texture.h"
#include "show/audio_file.h"
#include "show/private_folder.h"
#include "show/project_classes.h"
#include "show/slide_show.h"

namespace tl {

ScenePlayer::ScenePlayer(const PlayerSetup& setup) : setup_(&setup) {}

ScenePlayer::~ScenePlayer() = default;

void ScenePlayer::Select(gpu::Device* device) { screen_.device = device; }

HResult ScenePlayer::Step(float time) {
  if (screen_.device == nullptr) return kSuccess;
  gpu::Device& device = *screen_.device;
  if (!loaded_ && !splashShown_) {
    DrawLoadingImage(device);
    return kSuccess;
  }
  if (!loaded_) return Load(device);
  AdvanceAndRender(device, time);
  return kSuccess;
}

void ScenePlayer::DrawLoadingImage(gpu::Device& device) {
  if (!splashTexture_ && !setup_->loadingImage.empty()) {
    auto made = gpu::CreateTextureFromFileInMemory(device, setup_->loadingImage, 1);
    if (made) {
      splashTexture_ = *made;
    } else {
      Report("the loading image cannot be read: " + made.error());
    }
  }
  // A square of two thirds of the screen's height, centred.
  float width = 0;
  float height = 0;
  if (const auto back = device.GetBackBuffer()) {
    width = static_cast<float>(back->Desc().width);
    height = static_cast<float>(back->Desc().height);
  }
  const float side = 2 * height / 3;
  const float left = (width - side) / 2;
  const float top = (height - side) / 2;
  constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
  const std::array<DX_V::TLCT, 4> quad{{
      {left, top + side, 0, 1, kOpaqueWhite, 0, 1},
      {left, top, 0, 1, kOpaqueWhite, 0, 0},
      {left + side, top + side, 0, 1, kOpaqueWhite, 1, 1},
      {left + side, top, 0, 1, kOpaqueWhite, 1, 0},
  }};
  if (!device.BeginScene()) return;  // the next frame tries again
  device.Clear(gpu::ClearFlags::Target, 0, 1.0f);
  if (splashTexture_) {
    device.SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
    device.SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    device.SetTexture(0, splashTexture_);
    device.SetFVF(DX_V::TLCT::kFvf);
    device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(quad)), sizeof(DX_V::TLCT));
  }
  device.EndScene();
  splashShown_ = true;
}

HResult ScenePlayer::Load(gpu::Device& device) {
  loaded_ = true;
  resourceDevice_ = std::make_unique<GpuDocResDevice>(device);
  const HResult made = setup_->folder ? BuildFolderShow(*setup_->folder) : LoadProjectShow();
  if (Failed(made)) return made;
  screen_.store = project_.resources.get();
  screen_.pictures = setup_->pictures;
  DS_SlideShow_Light& show = *project_.show;
  if (reverseOrder_) std::reverse(show.slides.begin(), show.slides.end());
  show.Prepare(screen_);
  if (setup_->playsSound()) {
    for (const auto& file : show.audioFiles) file->MakePlayable(ProcessTemporaryFolder());
  }
  show.SetPicturePosition(screen_, setup_->picturePosition());
  musicCursor = 0;
  if (setup_->onLoaded) setup_->onLoaded(show);
  return kSuccess;
}

HResult ScenePlayer::LoadProjectShow() {
  auto bytes = setup_->project();
  if (!bytes) {
    Report("the project cannot be loaded: " + bytes.error());
    return ErrMediaLoadFailed;
  }
  RegisterProjectClasses();
  auto loaded = LoadProject(*bytes, *resourceDevice_, setup_->modules(), setup_->diagnostic, setup_->projectOwner);
  if (!loaded) {
    Report("the project cannot be loaded: " + loaded.error());
    return ErrMediaLoadFailed;
  }
  project_ = std::move(*loaded);
  return kSuccess;
}

HResult ScenePlayer::BuildFolderShow(const FolderShowSettings& folder) {
  const FolderListing found =
      FindFolderPictures(folder, setup_->shuffleSeed, [this](const std::string& line) { Report(line); });
  if (!found.folderFound) {
    Report("the picture folder \"" + folder.folder.string() + "\" does not exist or is not a folder");
    return ErrPictureFolderMissing;
  }
  if (found.pictures.empty()) {
    Report("the picture folder \"" + folder.folder.string() + "\" holds no picture to show");
    return ErrNoPicturesInFolder;
  }
  project_ = tl::BuildFolderShow(found.pictures, folder, *resourceDevice_, setup_->modules(), setup_->diagnostic);
  return kSuccess;
}

void ScenePlayer::AdvanceAndRender(gpu::Device& device, float time) {
  if (!project_.show) return;
  project_.show->Advance(screen_, time);
  if (!device.BeginScene()) return;  // the frame is skipped; the state stays
  project_.show->Render(screen_);
  device.EndScene();
}

void ScenePlayer::ReleaseDeviceResources() {
  if (project_.show) project_.show->ReleaseResources(screen_);
}

void ScenePlayer::RestoreDeviceResources() {
  if (project_.show) project_.show->RestoreResources(screen_);
}

void ScenePlayer::Report(const std::string& message) const {
  // A refusal may quote the project's names.
  const std::string line = DiagnosticText(message, kDiagnosticLineCharacters);
  if (setup_->diagnostic) {
    setup_->diagnostic(line);
  } else {
    std::cerr << "tessaloom: " << line << '\n';
  }
}

}  // namespace tl

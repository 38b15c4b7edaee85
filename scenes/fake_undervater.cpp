#include "scenes/fake_undervater.h"

#include "archive/item.h"

namespace tl {

FakeUndervater::FakeUndervater() : underwater(std::make_unique<DS_UnderwaterFX>()) {}

FakeUndervater::~FakeUndervater() = default;

void FakeUndervater::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  if (version == 1) {
    // 1. Only the speed was stored, at twice the rate it plays at.
    underwater->speed.ReadAndSet(stream);
    const std::uint32_t stored = underwater->speed.Value();
    if ((stored >> 1) != stored) underwater->speed.SetValue(stored >> 1);
  } else {
    // 2. The embedded effect takes every setting of the one read.
    DS_UnderwaterFX read;
    read.ReadItem(stream, ReadItemHeader(stream).version);
    underwater = std::make_unique<DS_UnderwaterFX>(read);
  }
  // 3.
  DS_2D_Light::ReadItem(stream, ReadItemHeader(stream).version);
}

void FakeUndervater::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  underwater->Write(stream);
  DS_2D_Light::Write(stream);
}

void FakeUndervater::CreateDeviceResources(ScreenContext& screen) {
  DS_2D_Light::CreateDeviceResources(screen);
  underwater->LoadEffect(screen, nullptr);
}

void FakeUndervater::FinishFrame(ScreenContext& screen) {
  // Without targets the frame was drawn onto the back buffer directly and
  // stays as it is: the wobble needs it as a texture.
  if (targets.IsBegun()) {
    const TargetPair& pair = EndOffscreen(screen, false);
    if (pair.CurrentTexture()) sceneSoFar = pair.CurrentTexture();
    underwater->RenderEffect(screen, *this);
  }
  screen.view.DrawBars(screen.device);
}

void FakeUndervater::RenderBackground(ScreenContext& screen, bool /*clearOnly*/) {
  DS_2D_Light::RenderBackground(screen, false);
}

void FakeUndervater::Advance(ScreenContext& screen, float time) {
  DS_2D_Light::Advance(screen, time);
  underwater->AdvanceEffect(time);
}

bool FakeUndervater::NeedsSceneTexture() const { return true; }

}  // namespace tl

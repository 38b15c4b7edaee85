#pragma once
// The fixture of the effect layer tests: a headless screen whose scene shows
// a test picture stretched over the whole back buffer (picture pixel (x, y)
// is screen pixel (x, y)), a resource store holding that picture and the
// layers' masks as GUID pictures, and the stock module of the build, where
// the stock effects and pictures come from.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/guid.h"
#include "document/doc_res_gpu.h"
#include "document/doc_res_manager.h"
#include "drawing/screen_context.h"
#include "layers/base/ds_abobj.h"
#include "layers/effects/brush_obj.h"
#include "platform/gpu/device.h"
#include "scenes/ds_2d_light.h"
#include "tests/gpu/gpu_test_support.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;
using gpu::Argb;

class EffectSceneTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 90;
  // The picture: red 0..240 across, green 0..178 down, blue 0x60.
  static Argb PictureColor(std::uint32_t x, std::uint32_t y);
  static const FileLinkKey kPictureLink;

 protected:
  void SetUp() override;
  void TearDown() override;

  // The store: the picture, `masks` as GUID pictures, `more` pictures, and the
  // stock module. Then the scene, prepared and activated as the slide show does.
  struct Mask {
    Guid guid;
    Bytes png;
  };
  struct MorePicture {
    FileLinkKey link;
    std::vector<Bytes> frames;
    std::vector<float> seconds;  // one per frame, or none
  };
  void MakeScene(const std::vector<Mask>& masks = {}, const std::vector<MorePicture>& more = {});

  // The layer's run-time object on this screen.
  std::shared_ptr<DS_BrushObj> Place(const DS_FX_Constructor& layer);
  // One frame at show time `time` of the objects (the first is drawn last),
  // and the back buffer it left.
  void DrawFrame(float time);
  gpu::test::Picture Frame(float time = 0.1f);

  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::unique_ptr<DS_2D_Light> scene;
  std::vector<std::shared_ptr<DS_ABObj>> objects;
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
};

// A mask opaque where `inside` says so, clear elsewhere, of the picture's size.
Bytes MaskPng(const std::function<bool(std::uint32_t, std::uint32_t)>& inside);

}  // namespace tl::test

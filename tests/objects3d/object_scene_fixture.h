#pragma once
// The fixture of the 3D layer tests: a headless screen whose scene shows a
// plain picture stretched over the whole back buffer (picture pixel (x, y) is
// screen pixel (x, y)), a resource store holding that picture and the tests'
// own pictures and files, and the stock module of the build, where the stock
// meshes and pictures come from.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/doc_res_gpu.h"
#include "document/doc_res_manager.h"
#include "drawing/screen_context.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/ds_abobj_constructor.h"
#include "platform/gpu/device.h"
#include "scenes/ds_2d_light.h"
#include "tests/gpu/gpu_test_support.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {

using gpu::Argb;

class ObjectSceneTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 360;
  static constexpr Argb kPictureColor = 0xFF8090A0;
  static const FileLinkKey kPictureLink;

 protected:
  void SetUp() override;
  void TearDown() override;

  // The store: the plain picture, `more` pictures (one frame each) and the
  // stock module. Then the scene, prepared and activated as the slide show does.
  struct MorePicture {
    FileLinkKey link;
    Bytes png;
  };
  void MakeScene(const std::vector<MorePicture>& more = {});

  // The layer's run-time object on this screen, drawn in every frame.
  std::shared_ptr<DS_ABObj> Place(const DS_ABObj_Constructor& layer);
  // One frame at show time `time` of the objects (the first is drawn last),
  // and the back buffer it left.
  void DrawFrame(float time);
  gpu::test::Picture Frame(float time);
  // Saves the back buffer as `name`.png in the working folder, for looking at.
  void Save(const std::string& name) const;

  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::unique_ptr<DS_2D_Light> scene;
  std::vector<std::shared_ptr<DS_ABObj>> objects;
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
};

// A PNG of width × height in one colour.
Bytes PlainPng(std::uint32_t width, std::uint32_t height, Argb color);

// The distance between two colours: the largest difference of a channel.
int ColorDistance(Argb a, Argb b);

}  // namespace tl::test

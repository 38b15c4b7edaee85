#include <gtest/gtest.h>

#include <memory>

#include "host/error_text.h"
#include "platform/resources/resource_module.h"

namespace tl {
namespace {

class ErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = res::ResourceModule::OpenPack(TL_SAVER_RESOURCES_PACK);
    ASSERT_TRUE(opened) << opened.error();
    module_ = std::move(*opened);
    strings_ = [this](std::uint32_t id) { return module_->String(id); };
  }
  std::unique_ptr<res::ResourceModule> module_;
  StringLoader strings_;
};

TEST_F(ErrorTextTest, EveryListedCodeShowsItsOwnMessage) {
  struct Case {
    HResult code;
    const char* text;
  };
  const Case cases[] = {
      {kGenericFailure, "There was an unspecified problem with this screen saver."},
      {ErrDirect3DUnavailable,
       "OpenGL 3.3 could not be initialized.  Please install the latest version of the graphics driver."},
      {ErrSaverInitFailed, "Could not initialize the screen saver."},
      {ErrDeviceCreateFailed, "Could not create the OpenGL device."},
      {ErrNoCompatibleDevice, "Could not find any compatible OpenGL devices."},
      {ErrNoAcceleratedDevice, "No hardware-accelerated OpenGL devices were found."},
      {ErrAcceleratorLacksFeature,
       "This screen saver requires functionality that is not available on your OpenGL hardware accelerator."},
      {ErrAcceleratorLacksFeatureInMode,
       "This screen saver requires functionality that is not available on your OpenGL hardware accelerator "
       "with the current desktop display settings."},
      {ErrMediaLoadFailed, "Could not load required media."},
      {ErrDeviceResetFailed, "Could not reset the OpenGL device."},
      {kOutOfMemory, "Not enough memory."},
      {kOutOfVideoMemory, "Not enough video memory."},
      {ErrNoPreview, "No preview available"},
      {ErrPictureFolderMissing,
       "The folder of pictures chosen for this screen saver cannot be found. Choose another folder in the screen "
       "saver's settings."},
      {ErrNoPicturesInFolder,
       "The folder of pictures chosen for this screen saver holds no pictures it can show (JPEG, PNG, GIF, BMP, "
       "TGA or DDS). Add photos to it, or choose another folder in the screen saver's settings."},
  };
  for (const Case& c : cases) {
    const ErrorMessage message = ErrorTextFor(c.code, strings_, 512);
    EXPECT_EQ(message.text, c.text) << std::hex << c.code;
    EXPECT_EQ(message.listed, c.code != kGenericFailure) << std::hex << c.code;
  }
}

TEST_F(ErrorTextTest, UnlistedCodesShowTheUnspecifiedProblem) {
  for (const HResult code : {kSuccess, ErrDeviceResourcesFailed, MakeResult(0x80070005), HResult{1}}) {
    const ErrorMessage message = ErrorTextFor(code, strings_, 400);
    EXPECT_EQ(message.text, "There was an unspecified problem with this screen saver.") << std::hex << code;
    EXPECT_FALSE(message.listed);
  }
}

TEST_F(ErrorTextTest, CapacityCountsCharactersAndKeepsRoomForTheEnd) {
  EXPECT_EQ(ErrorTextFor(ErrNoPreview, strings_, 6).text, "No pr");
  EXPECT_EQ(ErrorTextFor(ErrNoPreview, strings_, 1).text, "");
  EXPECT_EQ(ErrorTextFor(ErrNoPreview, strings_, 0).text, "");
  EXPECT_EQ(FirstCharacters("Größe", 3), "Grö");
  EXPECT_EQ(FirstCharacters("ab", 5), "ab");
  // Without a string table the text is empty but the code still counts as listed.
  const ErrorMessage none = ErrorTextFor(
      ErrNoPreview, [](std::uint32_t) { return std::nullopt; }, 100);
  EXPECT_TRUE(none.listed);
  EXPECT_EQ(none.text, "");
}

}  // namespace
}  // namespace tl

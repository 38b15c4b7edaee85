// The resource packs that the build makes: the stock module and the saver's own
// resources hold what the saver and the projects ask for.

#include <gtest/gtest.h>

#include <string>

#include "platform/image/image_decode.h"
#include "platform/resources/resource_module.h"

namespace tl::res {
namespace {

std::unique_ptr<ResourceModule> OpenBuilt(const char* path) {
  auto module = ResourceModule::OpenPack(path);
  if (!module) ADD_FAILURE() << module.error() << " (build the tl_stock_resources target)";
  return module ? std::move(*module) : nullptr;
}

void ExpectPicture(const ResourceModule& module, const ResourceType& type, std::uint32_t id, std::uint32_t width,
                   std::uint32_t height) {
  const auto bytes = module.Find(type, id);
  ASSERT_TRUE(bytes) << type.Describe() << " " << id;
  const auto image = DecodeImage(*bytes);
  ASSERT_TRUE(image) << type.Describe() << " " << id << ": " << image.error();
  EXPECT_EQ(image->fileType, ImageFileType::Png);
  EXPECT_EQ(image->width, width) << id;
  EXPECT_EQ(image->height, height) << id;
}

TEST(ResourcePackStockTest, TheStockModuleHoldsTheDefaultPictures) {
  const auto module = OpenBuilt(TL_SHELFPACK);
  ASSERT_TRUE(module);
  struct Expected {
    std::uint32_t id, width, height;
  };
  // The background, then what the effects and the discharge read.
  for (const Expected& picture : {Expected{5, 1280, 720}, Expected{8, 256, 256}, Expected{89, 256, 256},
                                  Expected{93, 128, 256}, Expected{95, 256, 128}, Expected{98, 256, 128}}) {
    ExpectPicture(*module, DdsType(), picture.id, picture.width, picture.height);
  }
}

TEST(ResourcePackStockTest, TheStockModuleHoldsAnEffectFileForEveryEffectKind) {
  const auto module = OpenBuilt(TL_SHELFPACK);
  ASSERT_TRUE(module);
  for (const std::uint32_t id : {75u, 76u, 77u, 78u, 88u, 90u, 91u, 92u, 97u}) {
    const auto bytes = module->Find(ResourceType::Number(kRtRcdata), id);
    ASSERT_TRUE(bytes) << id;
    const std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    EXPECT_EQ(text.rfind("# ", 0), 0u) << id;
    EXPECT_NE(text.find("\ntessaloom-effect 1\n"), std::string::npos) << id;
  }
}

TEST(ResourcePackStockTest, TheSaverCarriesItsStringsPicturesAndIcon) {
  const auto module = OpenBuilt(TL_SAVER_RESOURCES_PACK);
  ASSERT_TRUE(module);
  std::vector<std::uint32_t> ids{1000};
  for (std::uint32_t id = 2100; id <= 2114; ++id) ids.push_back(id);
  for (std::uint32_t id = 2200; id <= 2212; ++id) ids.push_back(id);
  for (const std::uint32_t id : ids) {
    const auto text = module->String(id);
    ASSERT_TRUE(text) << id;
    EXPECT_FALSE(text->empty()) << id;
    EXPECT_EQ(text->find('"'), std::string::npos) << id << ": " << *text;
    // Messages in this system's words: no Windows component, no Windows advice.
    for (const char* word : {"Direct3D", "DirectX", "Windows", "Control Panel", "registry"}) {
      EXPECT_EQ(text->find(word), std::string::npos) << id << ": " << *text;
    }
  }
  // Texts are kept exactly, double blanks included.
  EXPECT_EQ(module->String(1000), "Tessaloom");
  EXPECT_EQ(module->String(2101),
            "OpenGL 3.3 could not be initialized.  Please install the latest version of the graphics driver.");
  EXPECT_EQ(module->String(2112), "No preview available");
  EXPECT_EQ(module->String(2212), "The screen saver cannot be displayed on this monitor.");
  EXPECT_NE(module->String(2113).value_or("").find("folder of pictures"), std::string::npos);
  EXPECT_NE(module->String(2114).value_or("").find("holds no pictures"), std::string::npos);
  EXPECT_FALSE(module->String(2115));

  ExpectPicture(*module, DdsType(), 5, 512, 512);
  ExpectPicture(*module, DdsType(), 2, 256, 256);
  ExpectPicture(*module, DdsType(), 4, 256, 256);
  ExpectPicture(*module, ResourceType::Number(kRtGroupIcon), 101, 64, 64);
}

}  // namespace
}  // namespace tl::res

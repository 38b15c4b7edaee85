#pragma once
// Every picture tessaloom-assetgen can draw, by the name given on its command line.

#include <span>
#include <string_view>

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

struct Picture {
  std::string_view name;
  DecodedImage (*draw)();
};

std::span<const Picture> Pictures();

// The picture called `name`, or nullptr.
const Picture* FindPicture(std::string_view name);

}  // namespace tl::assetgen

#pragma once
// Projects for the slide-show tests, built with the real classes and written
// with our writer: slides whose scenes show one-coloured pictures, followed by
// a resource store that embeds those pictures.

#include <cstdint>
#include <memory>
#include <vector>

#include "show/slide_show.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;

struct SlideSpec {
  std::uint32_t fadeIn = 1;
  std::uint32_t show = 10;
  std::uint32_t fadeOut = 1;
  std::uint32_t color = 0xFFFF0000;  // the picture's one colour, 0xAARRGGBB
  bool pattern = false;              // a gradient instead of one colour
  std::int32_t motion = 0;           // the camera
  std::uint32_t zoom = 100;
};

// A show of `slides` (each scene's picture linked as "slideN.png", stamp N).
std::unique_ptr<DS_SlideShow_Light> MakeShow(const std::vector<SlideSpec>& slides);

// A whole archive: the header text, the show, then a store embedding the
// pictures of `slides` (32 × 18 pixels each).
Bytes ProjectArchive(const DS_SlideShow_Light& show, const std::vector<SlideSpec>& slides);

}  // namespace tl::test

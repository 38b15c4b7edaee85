// tessaloom-assetgen: draws the stock pictures of our resource packs and the
// pictures of the demo project, and writes them as PNG files, so that no binary
// picture is kept in the repository.
//
//   tessaloom-assetgen PICTURE OUTPUT.png
//   tessaloom-assetgen PICTURE OUTPUT.dds   (the signed bump maps, which PNG cannot hold)
//
// PICTURE is one of the names listed by tools/assetgen/pictures.cpp; the stock ones:
//   background   the default background of a scene (stock module, "DDS" 5), 1280 × 720
//   loading      the loading image of the saver ("DDS" 5 of the executable), 512 × 512
//   picture-2    a small woven tile ("DDS" 2 of the executable), 256 × 256
//   picture-4    a soft glow ("DDS" 4 of the executable), 256 × 256
//   icon         the saver's icon (icon 101), 64 × 64
//   noise        tiling grey noise for the fire (stock module "DDS" 8), 256 × 256
//   water-bump   the water's tiling bump map ("DDS" 89), 256 × 256
//   fire-pattern tiling flame tongues for the fire ("DDS" 93), 128 × 256
//   fire-coloured the flame scene's fire pattern ("DDS" 7), 128 × 256
//   heat-bump    the flame scene's shimmer bump map ("DDS" 62), 256 × 256
//   bolt-jagged  the discharge's default bolts ("DDS" 95), 256 × 128
//   bolt-plasma  the discharge's other bolts ("DDS" 98), 256 × 128
//   ball-glints, ball-rim  the glass ball's overlays ("DDS" 58 and 59), 256 × 256
//   ball-stand   the glass ball's stand ("DDS" 60), 512 × 256
//   glyph-strip  the matrix-code scene's sixteen glyphs ("DDS" 40), 32 × 448
//   butterfly-body, butterfly-wing  the butterflies' pictures ("DDS" 6 and 67)
//   clock-dial, clock-hand          the clock's pictures ("DDS" 71 and 72)
// and the demo project's: demo-meadow, demo-coast, demo-forest (landscapes) and
// demo-sparkle, demo-petal, demo-raindrop, demo-grass, demo-flower,
// demo-leaf (sprites), demo-lake-ripples (the lake's bump map, as .dds).
//
//   tessaloom-assetgen MESH OUTPUT.x
//
// writes one of the meshes of tools/assetgen/meshes.h as .x text.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/dds_encode.h"
#include "platform/image/png_encode.h"
#include "tools/assetgen/meshes.h"
#include "tools/assetgen/pictures.h"

int main(int argc, char** argv) {
  using namespace tl::assetgen;
  if (argc != 3) {
    std::string names;
    for (const Picture& picture : Pictures()) names += (names.empty() ? "" : "|") + std::string(picture.name);
    std::string meshes;
    for (const Mesh& mesh : Meshes()) meshes += (meshes.empty() ? "" : "|") + std::string(mesh.name);
    std::fprintf(stderr, "usage: tessaloom-assetgen %s OUTPUT.png\n       tessaloom-assetgen %s OUTPUT.x\n",
                 names.c_str(), meshes.c_str());
    return 2;
  }
  if (const Mesh* mesh = FindMesh(argv[1])) {
    std::ofstream out(argv[2], std::ios::binary);
    out << mesh->model();
    out.close();
    if (!out) {
      std::fprintf(stderr, "tessaloom-assetgen: %s: cannot be written\n", argv[2]);
      return 1;
    }
    return 0;
  }
  const Picture* picture = FindPicture(argv[1]);
  if (picture == nullptr) {
    std::fprintf(stderr, "tessaloom-assetgen: unknown picture \"%s\"\n", argv[1]);
    return 2;
  }
  const std::filesystem::path output = argv[2];
  const auto written =
      output.extension() == ".dds" ? tl::SaveBumpDds(picture->draw(), output) : tl::SavePng(picture->draw(), output);
  if (!written) {
    std::fprintf(stderr, "tessaloom-assetgen: %s: %s\n", argv[2], written.error().c_str());
    return 1;
  }
  return 0;
}

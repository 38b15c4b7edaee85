#pragma once
// Manifests of resource packs: one resource a line,
//
//   # comment
//   DDS        5    background.png          a file, found in the base folders
//   RT_RCDATA  77   effects/waves.tlfx
//   RT_STRING  1000 "Tessaloom"             a text (UTF-8; \" \\ \n escapes)
//
// Types are names ("DDS") or numbered types (RT_RCDATA, RT_STRING, RT_ICON,
// RT_GROUP_ICON, or a number); ids are 1 to 65535.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/expected.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resource_type.h"

namespace tl::respack {

struct ManifestLine {
  res::ResourceType type = res::ResourceType::Number(res::kRtRcdata);
  std::uint16_t id = 0;
  bool isText = false;
  std::string text;              // the text, when isText
  std::filesystem::path source;  // the file as written, otherwise
};

// Parses a whole manifest; the failure names the line.
Expected<std::vector<ManifestLine>> ParseManifest(std::string_view text);

// Adds every line's resource to `writer`, reading files from the first base
// folder that holds them (an absolute path is read as it stands). Every file
// read is added to `inputs`.
Expected<bool> AddManifest(const std::vector<ManifestLine>& lines, const std::vector<std::filesystem::path>& bases,
                           res::PackWriter& writer, std::vector<std::filesystem::path>& inputs);

}  // namespace tl::respack

#pragma once
// ResourceModule: the resources of a module of the authoring tool (a pack file
// such as "shelfpack.dll") or of an executable (the pack attached to its end),
// mapped read-only. Nothing of a module is ever run: it is only data.
//
//   auto module = res::ResourceModule::OpenPack(path);          // a pack file
//   auto own = res::ResourceModule::OpenExecutable(exePath);    // an executable's pack
//   if (module) if (auto bytes = (*module)->Find(res::DdsType(), 5)) use(*bytes);

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/base/expected.h"
#include "platform/resources/mapped_file.h"
#include "platform/resources/resource_pack.h"

namespace tl::res {

class ResourceModule {
 public:
  static Expected<std::unique_ptr<ResourceModule>> OpenPack(const std::filesystem::path& path);
  static Expected<std::unique_ptr<ResourceModule>> OpenExecutable(const std::filesystem::path& path);
  // This process's executable (/proc/self/exe).
  static Expected<std::unique_ptr<ResourceModule>> OpenOwnExecutable();

  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  // The bytes of resource (type, id); they stay valid as long as the module.
  std::optional<std::span<const std::uint8_t>> Find(const ResourceType& type, std::uint32_t id) const {
    return pack_.Find(type, id);
  }
  // A string of the string table (type RT_STRING, one UTF-8 text per id).
  std::optional<std::string> String(std::uint32_t id) const;

  const ResourcePack& Pack() const { return pack_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  ResourceModule(std::filesystem::path path, MappedFile file, ResourcePack pack)
      : path_(std::move(path)), file_(std::move(file)), pack_(std::move(pack)) {}

  std::filesystem::path path_;
  MappedFile file_;
  ResourcePack pack_;  // views into file_
};

// Where the pack attached to the executable bytes `file` lies, or why there is
// none (no trailer, or one that does not fit the file).
Expected<std::span<const std::uint8_t>> AttachedPack(std::span<const std::uint8_t> file);

// The bytes of an executable file without its attached pack (all of them when
// it has none).
std::span<const std::uint8_t> WithoutAttachedPack(std::span<const std::uint8_t> file);

}  // namespace tl::res

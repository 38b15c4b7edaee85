#include "platform/resources/resource_module.h"

#include <cstring>

#include "platform/resources/pack_format.h"

namespace tl::res {
namespace {

Expected<std::unique_ptr<ResourceModule>> Describe(const std::filesystem::path& path, Error failure) {
  return Error{path.string() + ": " + failure.message};
}

}  // namespace

Expected<std::unique_ptr<ResourceModule>> ResourceModule::OpenPack(const std::filesystem::path& path) {
  auto file = MappedFile::Open(path);
  if (!file) return Error{file.error()};
  auto pack = ResourcePack::Parse(file->Bytes());
  if (!pack) return Describe(path, Error{pack.error()});
  return std::unique_ptr<ResourceModule>(new ResourceModule(path, std::move(*file), std::move(*pack)));
}

Expected<std::unique_ptr<ResourceModule>> ResourceModule::OpenExecutable(const std::filesystem::path& path) {
  auto file = MappedFile::Open(path);
  if (!file) return Error{file.error()};
  const auto attached = AttachedPack(file->Bytes());
  if (!attached) return Describe(path, Error{attached.error()});
  auto pack = ResourcePack::Parse(*attached);
  if (!pack) return Describe(path, Error{pack.error()});
  return std::unique_ptr<ResourceModule>(new ResourceModule(path, std::move(*file), std::move(*pack)));
}

Expected<std::unique_ptr<ResourceModule>> ResourceModule::OpenOwnExecutable() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{"cannot find this program's file: " + error.message()};
  return OpenExecutable(self);
}

std::optional<std::string> ResourceModule::String(std::uint32_t id) const {
  const auto bytes = Find(ResourceType::Number(kRtString), id);
  if (!bytes) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

Expected<std::span<const std::uint8_t>> AttachedPack(std::span<const std::uint8_t> file) {
  using namespace format;
  if (file.size() < kTrailerSize) return Error{"no resources attached"};
  const auto trailer = file.subspan(file.size() - kTrailerSize);
  if (std::memcmp(trailer.data(), kTrailerMagic.data(), kTrailerMagic.size()) != 0) {
    return Error{"no resources attached"};
  }
  std::uint64_t offset = 0, size = 0;
  std::uint32_t version = 0;
  std::memcpy(&offset, trailer.data() + 8, sizeof offset);
  std::memcpy(&size, trailer.data() + 16, sizeof size);
  std::memcpy(&version, trailer.data() + 24, sizeof version);
  if (version != kVersion) return Error{"attached resources of format version " + std::to_string(version)};
  const std::uint64_t before = file.size() - kTrailerSize;
  if (offset > before || size != before - offset) return Error{"damaged trailer of the attached resources"};
  return file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

std::span<const std::uint8_t> WithoutAttachedPack(std::span<const std::uint8_t> file) {
  const auto attached = AttachedPack(file);
  if (!attached) return file;
  return file.first(static_cast<std::size_t>(attached->data() - file.data()));
}

}  // namespace tl::res

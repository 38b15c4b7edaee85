#pragma once
// DocTextureCache: the texture cache under one resource store. Five tables,
// each filled on first request and sharing textures by reference counting:
//
//   own      textures of the executable's own resources, by id (full mip chain)
//   file     textures of disk files, by path (never read: always empty)
//   module   textures of module resources, by (module, id)
//   fallback textures of module pictures whose module is missing, by (module name, id)
//   modules  loaded modules, by name (an empty name is the executable itself);
//            a module that could not be found or opened is remembered as such
//
// Modules are resource packs found by the base name of the link's path in our
// own folders (module_folders.h) and mapped read-only; they stay loaded as long
// as the cache.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "archive/ds_string.h"
#include "document/doc_res_device.h"
#include "document/doc_res_types.h"
#include "platform/resources/resource_module.h"

namespace tl {

// Where the cache finds modules.
struct ModuleSource {
  std::vector<std::filesystem::path> folders;
  // The executable's own resources.
  std::function<Expected<std::unique_ptr<res::ResourceModule>>()> openOwn;

  // Our folders and this program's file.
  static ModuleSource Default();
};

class DocTextureCache {
 public:
  using Diagnostic = std::function<void(const std::string&)>;

  DocTextureCache(DocResDevice& device, ModuleSource modules, Diagnostic diagnostic);

  DocResDevice& Device() const { return *device_; }

  // The module of a link path or record module name, loaded on first use;
  // null when it cannot be found or is not a pack.
  const res::ResourceModule* Module(const ds_string& name);

  // A texture of the executable's own "DDS" resource `id`, with a full mip chain.
  TextureRef OwnTexture(std::uint16_t id);

  // The tables of TextureFromRecord (doc_res_manager.h).
  TextureRef* FindFileTexture(const ds_string& path);
  TextureRef& StoreFileTexture(const ds_string& path, TextureRef texture);
  TextureRef* FindModuleTexture(const res::ResourceModule& module, std::int32_t id);
  TextureRef& StoreModuleTexture(const res::ResourceModule& module, std::int32_t id, TextureRef texture);
  TextureRef* FindFallbackTexture(const ds_string& moduleName, std::int32_t id);
  TextureRef& StoreFallbackTexture(const ds_string& moduleName, std::int32_t id, TextureRef texture);

  // A texture from picture bytes (turned as `orientation` says), or nothing
  // and a diagnostic naming `what`.
  std::optional<TextureRef> TryCreate(std::span<const std::uint8_t> bytes, int levels, const std::string& what,
                                      ExifOrientation orientation = ExifOrientation::AsStored);
  // The same, an empty texture standing for nothing.
  TextureRef Create(std::span<const std::uint8_t> bytes, int levels, const std::string& what,
                    ExifOrientation orientation = ExifOrientation::AsStored) {
    return TryCreate(bytes, levels, what, orientation).value_or(TextureRef{});
  }

  // Messages carry names from the project and texts of decoders that may quote
  // its bytes: the whole line is escaped on its way out.
  void Report(const std::string& message) const { diagnostic_(DiagnosticText(message, kDiagnosticLineCharacters)); }

 private:
  DocResDevice* device_;
  ModuleSource source_;
  Diagnostic diagnostic_;
  std::map<std::uint16_t, TextureRef> ownTextures_;
  std::map<ds_string, TextureRef> fileTextures_;
  std::map<std::pair<const res::ResourceModule*, std::int32_t>, TextureRef> moduleTextures_;
  std::map<std::pair<ds_string, std::int32_t>, TextureRef> fallbackTextures_;
  // By the name asked for; names that find the same file share one module (and
  // so its textures). Null: not found, or not a pack.
  std::map<ds_string, const res::ResourceModule*> modules_;
  std::map<std::filesystem::path, std::unique_ptr<res::ResourceModule>> openModules_;
  std::unique_ptr<res::ResourceModule> ownModule_;
};

}  // namespace tl

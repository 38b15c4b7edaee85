/*
 * Caches a resource store's textures and modules in maps that are filled on first request and kept
 * for the cache's life, failures included. Module resolves a name to an open pack or to the
 * executable's own resources, and OwnTexture builds on it. The Find/Store pairs let the store look
 * up and then fill the file, module and fallback tables itself, and TryCreate turns a device
 * failure into one diagnostic line and no texture.
 */
#include "document/doc_texture_cache.h"

#include "platform/resources/module_folders.h"

namespace tl {

// The opener runs only when Module is first asked for the empty name, not when the source is made.
ModuleSource ModuleSource::Default() {
  return ModuleSource{res::DefaultModuleFolders(), [] { return res::ResourceModule::OpenOwnExecutable(); }};
}

DocTextureCache::DocTextureCache(DocResDevice& device, ModuleSource modules, Diagnostic diagnostic)
    : device_(&device), source_(std::move(modules)), diagnostic_(std::move(diagnostic)) {}

const res::ResourceModule* DocTextureCache::Module(const ds_string& name) {
  // Each name is resolved once: the cached answer, null included, comes back without searching or
  // reporting again.
  const auto found = modules_.find(name);
  if (found != modules_.end()) return found->second;

  const res::ResourceModule* module = nullptr;
  if (name.empty()) {
    // If openOwn is unset or fails, the pointer comes from whatever ownModule_ already holds,
    // which is null on first use.
    if (source_.openOwn) {
      auto own = source_.openOwn();
      if (own) ownModule_ = std::move(*own);
      module = ownModule_.get();
    }
  } else if (const auto path = res::LocateModule(ToUtf8(name), source_.folders)) {
    // Keyed by located path, so two names that find the same file share one open pack and its
    // module textures; a pack that fails to open is stored as null and reported only once.
    auto open = openModules_.find(*path);
    if (open == openModules_.end()) {
      auto opened = res::ResourceModule::OpenPack(*path);
      if (!opened) Report("module \"" + DiagnosticText(name) + "\": " + opened.error());
      open = openModules_.emplace(*path, opened ? std::move(*opened) : nullptr).first;
    }
    module = open->second.get();
  }
  modules_.emplace(name, module);
  return module;
}

// The empty result of a missing or undecodable resource is cached too, so each id gives its
// diagnostic only once.
TextureRef DocTextureCache::OwnTexture(std::uint16_t id) {
  const auto found = ownTextures_.find(id);
  if (found != ownTextures_.end()) return found->second;
  TextureRef texture;
  const res::ResourceModule* own = Module({});
  const auto bytes = own != nullptr ? own->Find(res::DdsType(), id) : std::nullopt;
  if (bytes) {
    texture = Create(*bytes, 0, "own picture " + std::to_string(id));
  } else {
    Report("own picture " + std::to_string(id) + ": not among the program's resources");
  }
  return ownTextures_.emplace(id, std::move(texture)).first->second;
}

TextureRef* DocTextureCache::FindFileTexture(const ds_string& path) {
  const auto found = fileTextures_.find(path);
  return found == fileTextures_.end() ? nullptr : &found->second;
}
// insert_or_assign replaces an earlier entry, and the returned reference stays valid as the map
// grows because map nodes do not move.
TextureRef& DocTextureCache::StoreFileTexture(const ds_string& path, TextureRef texture) {
  return fileTextures_.insert_or_assign(path, std::move(texture)).first->second;
}
TextureRef* DocTextureCache::FindModuleTexture(const res::ResourceModule& module, std::int32_t id) {
  const auto found = moduleTextures_.find({&module, id});
  return found == moduleTextures_.end() ? nullptr : &found->second;
}
TextureRef& DocTextureCache::StoreModuleTexture(const res::ResourceModule& module, std::int32_t id,
                                                TextureRef texture) {
  return moduleTextures_.insert_or_assign({&module, id}, std::move(texture)).first->second;
}
TextureRef* DocTextureCache::FindFallbackTexture(const ds_string& moduleName, std::int32_t id) {
  const auto found = fallbackTextures_.find({moduleName, id});
  return found == fallbackTextures_.end() ? nullptr : &found->second;
}
TextureRef& DocTextureCache::StoreFallbackTexture(const ds_string& moduleName, std::int32_t id, TextureRef texture) {
  return fallbackTextures_.insert_or_assign({moduleName, id}, std::move(texture)).first->second;
}

std::optional<TextureRef> DocTextureCache::TryCreate(std::span<const std::uint8_t> bytes, int levels,
                                                     const std::string& what, ExifOrientation orientation) {
  auto made = device_->CreateTexture(bytes, levels, orientation);
  if (made) return std::move(*made);
  Report(what + ": " + made.error());
  return std::nullopt;
}

}  // namespace tl

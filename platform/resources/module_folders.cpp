#include "platform/resources/module_folders.h"

#include <system_error>

#ifndef TL_INSTALLED_DATA_DIR
#error "TL_INSTALLED_DATA_DIR is set by the build"
#endif
#ifndef TL_BUILD_DATA_DIR
#error "TL_BUILD_DATA_DIR is set by the build"
#endif

namespace tl::res {

std::optional<std::string> ModuleBaseName(std::string_view linkPath) {
  const auto cut = linkPath.find_last_of("/\\:");
  const std::string_view base = cut == std::string_view::npos ? linkPath : linkPath.substr(cut + 1);
  if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(base);
}

std::vector<std::filesystem::path> DefaultModuleFolders() {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(self.parent_path());
  // Installed under another prefix than the build was made for: the data
  // folder beside the program's bin folder.
  if (!error) folders.push_back(self.parent_path().parent_path() / "share" / "tessaloom");
  folders.emplace_back(TL_INSTALLED_DATA_DIR);
  folders.emplace_back(TL_BUILD_DATA_DIR);
  return folders;
}

std::optional<std::filesystem::path> LocateModule(std::string_view linkPath,
                                                  const std::vector<std::filesystem::path>& folders) {
  const auto base = ModuleBaseName(linkPath);
  if (!base) return std::nullopt;
  const std::string& exact = *base;
  std::string lower = exact;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& folder : folders) {
    for (const std::string* name : {&exact, static_cast<const std::string*>(&lower)}) {
      const auto candidate = folder / *name;
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace tl::res

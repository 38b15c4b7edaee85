#pragma once
// Finding a module of the authoring tool named by a file link. A link holds the
// path the author's machine had ("C:\...\shelfpack.dll"); only its base name is
// used, and only in our own folders: the folder of the running executable,
// then the data folder beside its bin folder (../share/tessaloom, wherever
// the programs were installed), then the installed data folder of the build's
// prefix, then the data folder of the build tree (so that tests and the run
// script find the stock module without an install). A path taken from an
// archive is never opened as it stands.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl::res {

// The last component of `linkPath` (UTF-8), splitting at "/", "\" and ":";
// nothing when that is empty, "." or "..", or holds a NUL.
std::optional<std::string> ModuleBaseName(std::string_view linkPath);

// The folders searched for modules, in order.
std::vector<std::filesystem::path> DefaultModuleFolders();

// The first regular file named by the base name of `linkPath` in `folders`
// (trying the name as it stands, then in lower case: Windows finds modules
// whatever the case).
std::optional<std::filesystem::path> LocateModule(std::string_view linkPath,
                                                  const std::vector<std::filesystem::path>& folders);

}  // namespace tl::res

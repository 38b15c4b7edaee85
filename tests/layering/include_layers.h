#pragma once
// The layering rule of the source tree: folders are ordered lowest first (one
// per line of a list file), and a file may include a header only from its own
// folder or from a folder earlier in the list. A file is in the longest listed
// folder that contains its path.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tl::test {

// The folders of a list file, lowest first; blank lines and '#' comments skipped.
std::vector<std::string> ReadFolderOrder(std::string_view listText);

struct IncludeProblem {
  std::string file;  // relative to the root
  int line = 0;
  std::string include;  // as written between the quotes
  std::string why;
};

// Every #include "..." of a project header in the .h, .cpp and .h.in files
// under `root` that breaks the rule, and every source file (and project
// include) that lies in no listed folder. Includes of system and library
// headers (<...>, or a quoted path whose first folder is not one of ours)
// are not the rule's business.
std::vector<IncludeProblem> FindLayerProblems(const std::filesystem::path& root, const std::vector<std::string>& order);

}  // namespace tl::test

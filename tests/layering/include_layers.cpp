/*
 * Implements the layering check. ReadFolderOrder turns a list text into folders ranked by
 * position, lowest first. FindLayerProblems walks every top folder named in the list and ranks
 * each source file with RankOf by its longest listed folder. It then scans the file line by line
 * with QuotedInclude and reports project includes that rank higher than the file, or that match no
 * listed folder. Lines are matched as plain text, so an include inside a block comment or a
 * disabled conditional still counts.
 */
#include "tests/layering/include_layers.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// Strips spaces, tabs and carriage returns, so list files with CRLF line ends read the same; an
// all-blank line gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool IsSource(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto endsWith = [&](std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  // Matching is by file-name suffix; "x.h.in" is caught only by the third test, since it does not
  // end in ".h".
  return endsWith(".h") || endsWith(".cpp") || endsWith(".h.in");
}

// The path of a `#include "path"` line; none for any other line.
std::optional<std::string> QuotedInclude(std::string_view line) {
  // Blanks are allowed before '#', after it and after "include", so a line like "  #  include
  // \"x\"" still matches. Angle-bracket includes fail at the quote check, and a line with no
  // closing quote gives none.
  const auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(7);
  skipBlanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const auto end = line.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, end));
}

// The rank of the longest listed folder that holds `path`; none when no
// listed folder does.
std::optional<std::size_t> RankOf(std::string_view path, const std::vector<std::string>& order) {
  std::optional<std::size_t> best;
  std::size_t bestLength = 0;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const std::string& folder = order[rank];
    // The '/' right after the folder keeps "layers/base" from holding "layers/baseline/x.h" and
    // from matching a path equal to the folder itself. Because the length test is strict, the
    // first of two equal folders wins, and "a/b/x.h" goes to "a/b" rather than "a".
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/' &&
        folder.size() > bestLength) {
      best = rank;
      bestLength = folder.size();
    }
  }
  return best;
}

}  // namespace

std::vector<std::string> ReadFolderOrder(std::string_view listText) {
  std::vector<std::string> order;
  std::istringstream lines{std::string(listText)};
  for (std::string line; std::getline(lines, line);) {
    const std::string_view folder = Trimmed(line);
    // The whole trimmed line is the folder; a '#' after the first character stays part of the
    // name, and duplicate lines are kept.
    if (folder.empty() || folder.front() == '#') continue;
    order.emplace_back(folder);
  }
  return order;
}

std::vector<IncludeProblem> FindLayerProblems(const fs::path& root, const std::vector<std::string>& order) {
  // Our top folders: a quoted include under one of them is a project header.
  std::set<std::string> ours;
  // The top folder is the text before the first '/', or the whole entry; for example
  // "layers/fancy" gives "layers".
  for (const std::string& folder : order) ours.insert(folder.substr(0, folder.find('/')));

  std::vector<IncludeProblem> problems;
  for (const std::string& top : ours) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      // generic_string uses '/' separators, so paths compare with list entries the same way on
      // every platform.
      const std::string file = fs::relative(entry.path(), root).generic_string();
      const std::optional<std::size_t> fileRank = RankOf(file, order);
      if (!fileRank) {
        problems.push_back({file, 0, "", "the file lies in no listed folder"});
        continue;
      }
      std::ifstream in(entry.path());
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        const std::optional<std::string> included = QuotedInclude(line);
        if (!included) continue;
        const std::string& target = *included;
        // A quoted include such as "gtest/gtest.h" whose first folder is not ours is skipped.
        if (!ours.contains(target.substr(0, target.find('/')))) continue;
        const std::optional<std::size_t> targetRank = RankOf(target, order);
        if (!targetRank) {
          problems.push_back({file, number, target, "the header lies in no listed folder"});
        } else if (*targetRank > *fileRank) {
          problems.push_back({file, number, target,
                              order[*fileRank] + " may not include from " + order[*targetRank] + ", a layer above it"});
        }
      }
    }
  }
  return problems;
}

}  // namespace tl::test

/*
 * Finds the user's pictures folder. DefaultPicturesFolder reads at most 64 KiB of user-dirs.dirs,
 * from XDG_CONFIG_HOME when that is absolute and from HOME/.config otherwise.
 * PicturesDirFromUserDirs scans that text line by line and keeps the last XDG_PICTURES_DIR line
 * whose quoted value, after $HOME expansion, is absolute. A result equal to the home folder counts
 * as none, so the caller falls back to home/Pictures.
 */
#include "host/pictures_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "XDG_PICTURES_DIR";
constexpr std::string_view kHomePrefix = "$HOME";
// More than any user-dirs.dirs holds; a larger file is not read further.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The text between the double quotes of `value`, with its escapes undone.
std::optional<std::string> Unquoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    // A backslash keeps the next character whatever it is, so an escaped quote does not close the
    // value.
    if (c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else if (c == '"') {
      // Anything but blanks after the closing quote rejects the whole value, so a line ending in a
      // quoted value followed by extra text yields nothing.
      return Trimmed(value.substr(i + 1)).empty() ? std::optional(out) : std::nullopt;
    } else {
      out += c;
    }
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<fs::path> PicturesDirFromUserDirs(std::string_view text, const fs::path& home) {
  std::optional<fs::path> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The key must be followed directly by "=": XDG_PICTURES_DIR_X= gives find 1 and a blank
    // before "=" gives 0 only after trimming, which is not done here, so both lines are skipped.
    if (!line.starts_with(kKey) || line.substr(kKey.size()).find('=') != 0) continue;
    const auto value = Unquoted(Trimmed(line.substr(kKey.size() + 1)));
    if (!value) continue;
    std::string path = *value;
    // Only "$HOME" alone or followed by "/" is expanded: with home /home/u, "$HOME/Photos" becomes
    // /home/u/Photos, while "$HOMEX" stays as it is and fails the absolute check.
    if (path.starts_with(kHomePrefix) && (path.size() == kHomePrefix.size() || path[kHomePrefix.size()] == '/')) {
      path = home.string() + path.substr(kHomePrefix.size());
    }
    if (path.empty() || path.front() != '/') continue;
    // The last line counts, as when the file is read by a shell.
    found = fs::path(path).lexically_normal();
  }
  // Both forms of home are compared because "$HOME/" normalizes with a trailing separator, which
  // does not equal home itself.
  if (found && (*found == home.lexically_normal() || *found == (home / "").lexically_normal())) return std::nullopt;
  return found;
}

fs::path DefaultPicturesFolder() {
  const char* homeText = std::getenv("HOME");
  // An unset or empty HOME makes "/" the home folder.
  const fs::path home = homeText != nullptr && *homeText != '\0' ? fs::path(homeText) : fs::path("/");
  const char* configText = std::getenv("XDG_CONFIG_HOME");
  const fs::path config =
      configText != nullptr && *configText == '/' ? fs::path(configText) : home / ".config";
  std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
  std::string text;
  if (in) {
    text.resize(kMaxUserDirsBytes);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount shrinks the buffer to the bytes actually read; a missing file leaves the text empty,
    // which finds nothing.
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  return PicturesDirFromUserDirs(text, home).value_or(home / "Pictures");
}

}  // namespace tl

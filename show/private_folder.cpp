#include "show/private_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tl {
namespace {

constexpr std::string_view kPrefix = "tessaloom-";
constexpr std::string_view kUniquePart = "XXXXXX";  // what mkdtemp replaces

struct Folder {
  std::mutex mutex;
  std::filesystem::path path;
  pid_t owner = 0;  // the process that made it (a forked child must not remove it)
  bool made = false;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The process that a folder named by ProcessTemporaryFolder belongs to; 0 for
// any other name.
pid_t OwnerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.size() - dash - 1 != kUniquePart.size()) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  return pid;
}

bool ProcessRuns(pid_t pid) {
  // EPERM: it runs, as another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::filesystem::path TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  return std::filesystem::path(base != nullptr && *base != '\0' ? base : "/tmp");
}

std::filesystem::path ProcessTemporaryFolder() {
  Folder& folder = TheFolder();
  const std::lock_guard lock(folder.mutex);
  if (folder.made) return folder.path;
  folder.made = true;
  const std::filesystem::path base = TemporaryBase();
  RemoveAbandonedTemporaryFolders(base);
  const std::string pattern =
      (base / (std::string(kPrefix) + std::to_string(getpid()) + "-" + std::string(kUniquePart))).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes a fresh folder with mode 0700: no other user can place a
  // file or link where the show writes its music.
  if (mkdtemp(buffer.data()) == nullptr) return {};
  folder.path = buffer.data();
  folder.owner = getpid();
  return folder.path;
}

void RemoveProcessTemporaryFolder() {
  Folder& folder = TheFolder();
  const std::lock_guard lock(folder.mutex);
  folder.made = true;  // never made again
  if (folder.path.empty() || folder.owner != getpid()) return;
  std::error_code error;
  std::filesystem::remove_all(folder.path, error);
  folder.path.clear();
}

std::size_t RemoveAbandonedTemporaryFolders(const std::filesystem::path& base) {
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    const pid_t owner = OwnerOf(path.filename().native());
    if (owner == 0 || owner == getpid() || ProcessRuns(owner)) continue;
    // A folder of this user's own, not a link to one.
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) continue;
    std::error_code removeError;
    std::filesystem::remove_all(path, removeError);
    if (!removeError) ++removed;
  }
  return removed;
}

}  // namespace tl

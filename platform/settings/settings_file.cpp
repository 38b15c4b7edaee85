#include "platform/settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/settings/reg_text.h"

namespace tl {
namespace {

constexpr mode_t kFolderMode = 0700;  // settings are private to the user

std::string SystemError(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  // Closes now, reporting the error a late write may give at close.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Creates the missing folders of `folder`; new ones are private to the user.
std::string CreateFolder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      return SystemError("cannot create " + partial.string(), errno);
    }
  }
  return {};
}

// The file a write goes to: a symbolic link at `file` (say, into a folder of
// dotfiles) is followed, even when it names a file not written yet, so the link
// stays in place.
std::filesystem::path WriteTarget(const std::filesystem::path& file) {
  constexpr int kMaxLinks = 16;
  std::filesystem::path target = file;
  std::error_code error;
  for (int hop = 0; hop < kMaxLinks && std::filesystem::is_symlink(target, error); ++hop) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// A write replaces only a regular file (or makes a new one): a link to a device
// or a FIFO is refused, so that neither it nor a lock file beside it is touched.
std::string CheckWriteTarget(const std::filesystem::path& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    return errno == ENOENT ? std::string() : SystemError("cannot examine " + target.string(), errno);
  }
  if (!S_ISREG(info.st_mode)) return target.string() + " is not a regular file";
  return {};
}

// mkstemp's names: the pattern's six X become letters and digits.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  constexpr std::size_t kRandomPart = 6;
  if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size())) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::string TemporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

}  // namespace

SettingsFileRead ReadSettingsFile(const std::filesystem::path& file) {
  SettingsFileRead result;
  // Something other than a regular file is never opened (a device may act on
  // being opened); a FIFO put there between the look and the open does not
  // block it, and the opened file is checked again.
  struct stat seen {};
  if (::stat(file.c_str(), &seen) != 0) {
    if (errno == ENOENT) return result;
    result.state = SettingsFileState::Damaged;
    result.problem = SystemError("cannot be examined", errno);
    return result;
  }
  result.state = SettingsFileState::Damaged;
  if (!S_ISREG(seen.st_mode)) {
    result.problem = "is not a regular file";
    return result;
  }
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return SettingsFileRead{};
    result.problem = SystemError("cannot be opened", errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    result.problem = SystemError("cannot be examined", errno);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.problem = "is not a regular file";
    return result;
  }
  std::string text;
  std::vector<char> buffer(64 * 1024);
  while (true) {
    const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      result.problem = SystemError("cannot be read", errno);
      return result;
    }
    if (got == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
    if (text.size() > kMaxSettingsFileSize) {
      result.problem = "is larger than " + std::to_string(kMaxSettingsFileSize) + " bytes";
      return result;
    }
  }
  Expected<SettingsTree> parsed = ParseRegText(text);
  if (!parsed) {
    result.problem = parsed.error();
    return result;
  }
  result.state = SettingsFileState::Read;
  result.tree = std::move(*parsed);
  return result;
}

std::string ReplaceFileAtomically(const std::filesystem::path& file, std::string_view content) {
  const std::filesystem::path target = WriteTarget(file);
  const std::filesystem::path folder = target.parent_path();
  if (std::string error = CheckWriteTarget(target); !error.empty()) return error;
  if (std::string error = CreateFolder(folder); !error.empty()) return error;

  // mkstemp gives a fresh private (0600) name in the same folder, so the rename stays on one file system.
  std::string pattern = (folder / (TemporaryPrefix(target) + "XXXXXX")).string();
  Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.Get() < 0) return SystemError("cannot create a new file in " + folder.string(), errno);
  const std::filesystem::path temporary = pattern;

  std::string error;
  if (!WriteAll(fd.Get(), content)) {
    error = SystemError("cannot write " + temporary.string(), errno);
  } else if (::fsync(fd.Get()) != 0) {
    error = SystemError("cannot flush " + temporary.string(), errno);
  } else if (fd.Close() != 0) {
    error = SystemError("cannot close " + temporary.string(), errno);
  } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = SystemError("cannot rename " + temporary.string() + " to " + target.string(), errno);
  }
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return error;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  Descriptor directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return {};
}

SettingsFileLock::SettingsFileLock(const std::filesystem::path& file) : target_(WriteTarget(file)) {
  const std::filesystem::path& target = target_;
  if (error_ = CheckWriteTarget(target); !error_.empty()) return;
  if (error_ = CreateFolder(target.parent_path()); !error_.empty()) return;
  const std::filesystem::path lockFile = target.string() + ".lock";
  // The lock file stays: removing it would let a third writer lock a new file
  // while a second still waits on the old one.
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = SystemError("cannot open " + lockFile.string(), errno);
    return;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = SystemError("cannot lock " + lockFile.string(), errno);
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

SettingsFileLock::~SettingsFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::size_t SettingsFileLock::RemoveStaleTemporaries() const {
  if (!Locked()) return 0;
  const std::filesystem::path folder = target_.parent_path();
  const std::string prefix = TemporaryPrefix(target_);
  std::error_code error;
  std::size_t removed = 0;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!IsTemporaryName(entry.path().filename().string(), prefix)) continue;
    struct stat info {};
    // Only our own regular files: never a link, and never another user's file.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace tl

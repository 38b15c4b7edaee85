#include "sound/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace tl {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

Error SystemFailure(const char* what) { return Error{std::string(what) + ": " + std::strerror(errno)}; }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

Error NotRegular(mode_t mode) {
  const std::string kind = KindOf(mode);
  return Error{kind.starts_with("not") ? kind : "not a regular file but " + kind};
}

Error TooLarge(std::size_t maxBytes) { return Error{"larger than " + std::to_string(maxBytes) + " bytes"}; }

// What a file larger than the limit gives: a refusal, or its first bytes.
enum class OverLimit { Refuse, Cut };

Expected<std::vector<std::uint8_t>> ReadChecked(const std::filesystem::path& path, std::size_t maxBytes,
                                                OverLimit over) {
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return SystemFailure("cannot be found");
  if (!S_ISREG(named.st_mode)) return NotRegular(named.st_mode);

  // O_NONBLOCK: should a FIFO have taken the file's place since, the open
  // returns at once instead of waiting for a writer.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return SystemFailure("cannot be opened");
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0) return SystemFailure("cannot be examined");
  if (!S_ISREG(opened.st_mode)) return NotRegular(opened.st_mode);
  if (opened.st_size < 0) return TooLarge(maxBytes);
  std::uint64_t size = static_cast<std::uint64_t>(opened.st_size);
  if (size > maxBytes && over == OverLimit::Refuse) return TooLarge(maxBytes);
  size = std::min<std::uint64_t>(size, maxBytes);

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  std::array<std::uint8_t, 4096> more{};
  while (true) {
    // Into `bytes` while the size fstat gave lasts; then into `more`, which
    // finds the end, or what the file has grown by since.
    const bool inPlace = got < bytes.size();
    std::uint8_t* const into = inPlace ? bytes.data() + got : more.data();
    const std::size_t room = inPlace ? bytes.size() - got : more.size();
    const ssize_t step = ::read(file.Get(), into, room);
    if (step < 0) {
      if (errno == EINTR) continue;
      return SystemFailure("cannot be read");
    }
    if (step == 0) break;
    const auto count = static_cast<std::size_t>(step);
    if (inPlace) {
      got += count;
      if (over == OverLimit::Cut && got == maxBytes) break;
    } else {
      if (bytes.size() + count > maxBytes) {
        if (over == OverLimit::Refuse) return TooLarge(maxBytes);
        bytes.insert(bytes.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(maxBytes - bytes.size()));
        got = bytes.size();
        break;
      }
      bytes.insert(bytes.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(count));
      got = bytes.size();
    }
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

Expected<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
  return ReadChecked(path, maxBytes, OverLimit::Refuse);
}

Expected<std::vector<std::uint8_t>> ReadRegularFileStart(const std::filesystem::path& path, std::size_t count) {
  return ReadChecked(path, count, OverLimit::Cut);
}

}  // namespace tl

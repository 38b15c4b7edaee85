#include "show/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace tl {

void DS_AudioFile::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  stream.ReadString(label);
  stream.ReadBlob(file);
}

void DS_AudioFile::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, u"DS_AudioFile", kVersion);
  stream.WriteString(label);
  stream.WriteBlob(file);
}

std::string PlayableFileName(const ds_string& storedPath) {
  const std::string path = ToUtf8(storedPath);
  // Authoring paths use backslashes; a path made here may use slashes. Either
  // way only the last part may name the file, so that a stored path can never
  // place it outside the folder; control characters are dropped.
  const std::size_t cut = path.find_last_of("\\/");
  std::string name;
  for (const char c : cut == std::string::npos ? path : path.substr(cut + 1)) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
  }
  if (name.empty() || name == "." || name == "..") name = "audio";
  return name;
}

namespace {

// Creates `path` exclusively (never through a link, never over a file) and
// writes `bytes`; false, leaving nothing behind, when any step fails.
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (step <= 0) break;
    written += static_cast<std::size_t>(step);
  }
  const bool complete = written == bytes.size() && ::close(fd) == 0;
  if (!complete) ::unlink(path.c_str());
  return complete;
}

// Whether `path` is a regular file (not a link) holding exactly `bytes`.
bool HoldsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::uint64_t>(status.st_size) == bytes.size();
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  for (std::size_t at = 0; same && at < bytes.size();) {
    const ssize_t got = ::read(fd, chunk.data(), std::min(chunk.size(), bytes.size() - at));
    if (got <= 0) {
      same = false;
      break;
    }
    same = std::equal(chunk.begin(), chunk.begin() + got, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    at += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return same;
}

// `name`, or "stem-N.ext" for the first N that is free when screens write the
// same file one after the other.
std::filesystem::path CandidateName(const std::filesystem::path& folder, const std::string& name, int attempt) {
  if (attempt == 0) return folder / name;
  const std::filesystem::path plain(name);
  return folder / (plain.stem().string() + "-" + std::to_string(attempt) + plain.extension().string());
}

constexpr int kNameAttempts = 100;

}  // namespace

void DS_AudioFile::MakePlayable(const std::filesystem::path& folder) {
  if (!file.HasBytes()) return;
  std::error_code error;
  const std::filesystem::path stored(ToUtf8(file.name));
  if (!file.name.empty() && std::filesystem::is_regular_file(stored, error)) {
    file.bytes = {};
    return;
  }
  if (folder.empty()) return;
  const std::string name = PlayableFileName(file.name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::filesystem::path target = CandidateName(folder, name, attempt);
    if (!WriteNewFile(target, file.bytes)) {
      if (errno != EEXIST) return;  // the music of this file will not play; nothing else changes
      // Written by this process before (the folder is no one else's): shared.
      if (!HoldsBytes(target, file.bytes)) continue;
    }
    if (target == stored) return;
    file.bytes = {};
    file.name = FromUtf8(target.string());
    return;
  }
}

std::filesystem::path DS_AudioFile::PlayablePath() const { return std::filesystem::path(ToUtf8(file.name)); }

}  // namespace tl

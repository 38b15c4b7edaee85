#include "show/audio_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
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

const std::filesystem::path& ProcessTemporaryFolder() {
  static const std::filesystem::path folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessaloom-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes a fresh folder with mode 0700: no other user can place a
    // file or link where the show writes its music.
    if (mkdtemp(buffer.data()) == nullptr) return std::filesystem::path();
    return std::filesystem::path(buffer.data());
  }();
  return folder;
}

namespace {

// Creates `path` exclusively (never through a link, never over a file) and
// writes `bytes`; false, leaving nothing behind, when any step fails.
bool WriteNewFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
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
      if (errno == EEXIST) continue;
      return;  // the music of this file will not play; nothing else changes
    }
    if (target == stored) return;
    file.bytes = {};
    file.name = FromUtf8(target.string());
    return;
  }
}

std::filesystem::path DS_AudioFile::PlayablePath() const { return std::filesystem::path(ToUtf8(file.name)); }

}  // namespace tl

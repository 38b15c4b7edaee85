#include "archive/audio_file.h"

#include <unistd.h>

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
  // place it outside the folder.
  const std::size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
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

void DS_AudioFile::MakePlayable(const std::filesystem::path& folder) {
  if (!file.HasBytes()) return;
  std::error_code error;
  const std::filesystem::path stored(ToUtf8(file.name));
  if (!file.name.empty() && std::filesystem::is_regular_file(stored, error)) {
    file.bytes = {};
    return;
  }
  if (folder.empty()) return;
  const std::filesystem::path target = folder / PlayableFileName(file.name);
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(target, error);
      return;
    }
  }
  if (target == stored) return;
  file.bytes = {};
  file.name = FromUtf8(target.string());
}

std::filesystem::path DS_AudioFile::PlayablePath() const { return std::filesystem::path(ToUtf8(file.name)); }

}  // namespace tl

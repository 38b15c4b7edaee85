/*
 * Reads the media files a description names while packing, and writes or names embedded blocks
 * while dumping. PackInput resolves names against the description's folder and collects problems
 * through Error. It defers embedding: EmbedAtLink groups links by resolved file and picture kind.
 * FinishLinks must then run once the explicit table entries are in place, to hand out unused link
 * keys, move the bytes into the tables and store each key into every waiting link. DumpMedia
 * writes each block to its own numbered file, and DigestMedia names a block by its size and hash
 * alone.
 */
#include "tools/pack/media.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

#include "platform/base/diagnostic_text.h"
#include "platform/image/image_decode.h"

namespace tl::pack {

namespace fs = std::filesystem;

namespace {

// The largest block an archive's file record can carry: its size is 32 bits.
constexpr std::uintmax_t kMaxEmbeddedBytes = std::numeric_limits<std::uint32_t>::max();
// The cap applies to the cleaned name, without the numbered prefix.
constexpr std::size_t kMaxNameLength = 60;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried. A zero-byte write counts as failure, so the loop cannot
    // spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

PackInput::PackInput(fs::path description) : description_(std::move(description)) {
  std::error_code error;
  const fs::path absolute = fs::absolute(description_, error);
  // If the absolute form cannot be made, the given path's parent is used, which is relative to the
  // working folder.
  folder_ = (error ? description_ : absolute).parent_path();
}

void PackInput::Error(const std::string& fieldPath, const std::string& message) {
  // Field names and file names come from the description: escaped for the terminal.
  errors_.push_back(
      DiagnosticText(description_.string() + ": " + (fieldPath.empty() ? "(top level)" : fieldPath) + ": " + message,
                     kDiagnosticLineCharacters));
}

std::optional<fs::path> PackInput::Resolve(const std::string& name, const std::string& fieldPath) {
  if (name.empty()) {
    Error(fieldPath, "the media file name is empty");
    return std::nullopt;
  }
  const fs::path given(name);
  // Absolute names are used as given; relative ones are joined to the description's folder.
  return given.is_absolute() ? given : folder_ / given;
}

std::optional<std::vector<std::uint8_t>> PackInput::ReadMedia(const std::string& name, const std::string& fieldPath) {
  const auto path = Resolve(name, fieldPath);
  if (!path) return std::nullopt;
  std::error_code error;
  const fs::file_status status = fs::status(*path, error);
  // A status error leaves an unknown or not-found type, so it is reported as a missing file too.
  if (!fs::exists(status)) {
    Error(fieldPath, "missing media file \"" + name + "\" (looked for " + path->string() + ")");
    return std::nullopt;
  }
  if (!fs::is_regular_file(status)) {
    Error(fieldPath, "the media file \"" + name + "\" is not a regular file");
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(*path, error);
  // A size that cannot be read, or one over 32 bits, is refused before any bytes are allocated.
  if (error || size > kMaxEmbeddedBytes) {
    Error(fieldPath, "the media file \"" + name + "\" is too large to embed (at most 4294967295 bytes)");
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read, as when the file shrank after its size was taken, is reported as unreadable.
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    Error(fieldPath, "the media file \"" + name + "\" cannot be read");
    return std::nullopt;
  }
  return bytes;
}

void PackInput::EmbedAtLink(DS_FileLink3& link, const std::string& name, bool picture, const std::string& fieldPath) {
  const auto path = Resolve(name, fieldPath);
  if (!path) return;
  std::error_code error;
  // Canonical paths let two spellings of one file share an entry. On error, the joined path is
  // kept as it is.
  fs::path resolved = fs::weakly_canonical(*path, error);
  if (error) resolved = *path;
  for (LinkedFile& file : linkedFiles_) {
    // The same file used both as a picture and as another file gets two entries, since it goes to
    // two tables.
    if (file.resolved == resolved && file.picture == picture) {
      file.links.push_back(&link);
      return;
    }
  }
  // The file is read and checked only at its first use; later uses only add their link.
  auto bytes = ReadMedia(name, fieldPath);
  if (!bytes) return;
  if (picture) {
    // The picture is decoded only to check that it can be shown; the original bytes are stored.
    const auto image = DecodeImage(*bytes);
    if (!image) {
      Error(fieldPath, "the media file \"" + name + "\" is not a picture this program can show: " + image.error());
      return;
    }
  }
  linkedFiles_.push_back(LinkedFile{std::move(resolved), picture, std::move(*bytes), {&link}});
}

void PackInput::FinishLinks(StoredTables& tables) {
  std::set<FileLinkKey> used;
  // Keys already taken by explicit entries are collected first, so generated keys never clash with
  // them.
  for (const auto& entry : tables.pictures) used.insert(entry.link);
  for (const auto& entry : tables.durations) used.insert(entry.link);
  for (const auto& entry : tables.otherFiles) used.insert(entry.link);
  std::int64_t stamp = 0;
  for (LinkedFile& file : linkedFiles_) {
    const ds_string fileName = FromUtf8(file.resolved.filename().string());
    // The counter is shared by all files, not kept per name. Given a.png and b.wav with an
    // explicit entry (b.wav, 2), a.png gets 1, and b.wav tries 2, finds it taken and gets 3.
    FileLinkKey link{fileName, ++stamp};
    while (used.contains(link)) link.stamp = ++stamp;
    used.insert(link);

    EmbeddedFile record;
    record.name = fileName;
    record.bytes = std::move(file.bytes);
    auto& table = file.picture ? tables.pictures : tables.otherFiles;
    table.push_back({link, {std::move(record)}});
    // Links are held as raw pointers, so each link field must still exist when FinishLinks runs.
    for (DS_FileLink3* field : file.links) field->StoreRaw(link);
  }
  // Clearing makes a second call embed nothing more.
  linkedFiles_.clear();
}

std::string SafeMediaFileName(std::size_t index, const ds_string& storedName) {
  std::string name = ToUtf8(storedName);
  // Directory parts are dropped at either kind of separator, whatever system stored the name.
  if (const std::size_t cut = name.find_last_of("/\\"); cut != std::string::npos) name.erase(0, cut + 1);
  for (char& c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  // Leading dots go, so "..." becomes empty and then "file", and ".hidden" becomes "hidden".
  name.erase(0, name.find_first_not_of('.'));
  // Keep the end, where the extension is.
  if (name.size() > kMaxNameLength) name.erase(0, name.size() - kMaxNameLength);
  if (name.empty()) name = "file";
  char prefix[32];
  // The index is padded to at least four digits: 7 gives "0007-", while 12345 gives "12345-".
  std::snprintf(prefix, sizeof prefix, "%04zu-", index);
  return prefix + name;
}

std::string DumpMedia::Store(std::span<const std::uint8_t> bytes, const ds_string& hint) {
  // The count is raised before use, so the first file written is numbered 0001.
  const std::string name = SafeMediaFileName(++count_, hint);
  const fs::path path = folder_ / name;
  // No link is followed: the name is ours, and so must be the file written.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, bytes);
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  // Only the first failure is kept. The name is returned either way, so the description still
  // names the block.
  if (!ok && !failure_) failure_ = path.string() + ": " + std::strerror(errno);
  return name;
}

std::string DigestMedia::Store(std::span<const std::uint8_t> bytes, const ds_string& /*hint*/) {
  // FNV-1a, 64 bits.
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  }
  char text[64];
  // Equal bytes give equal names whatever the hint, so two dumps compare equal exactly when their
  // contents do.
  std::snprintf(text, sizeof text, "bytes:%zu:%016llx", bytes.size(), static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace tl::pack

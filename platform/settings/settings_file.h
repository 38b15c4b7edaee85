#pragma once
// The settings file on disk: read whole, replaced whole.
//
// A new version is written to a temporary file in the same folder, flushed to
// the disk and renamed over the old one, so a reader sees either the old or the
// new file, never a part of one, and a crash or a full disk leaves the old file.
// Writers take an exclusive lock on "<file>.lock" around reading, merging and
// replacing, so that two writers never lose each other's values.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings/settings_tree.h"

namespace tl {

// A settings file is a few kilobytes; anything beyond this is not one of ours.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{4} << 20;

enum class SettingsFileState { Missing, Read, Damaged };

struct SettingsFileRead {
  SettingsFileState state = SettingsFileState::Missing;
  SettingsTree tree;    // empty unless Read
  std::string problem;  // for Damaged: what was wrong, e.g. "line 4: unknown escape \q"
};

SettingsFileRead ReadSettingsFile(const std::filesystem::path& file);

// Replaces `file` by `content` as described above, creating its folder when
// needed. Returns "" on success, otherwise what failed (the old file is intact).
// A `file` that exists and is not a regular file, also at the end of symbolic
// links, is not replaced.
std::string ReplaceFileAtomically(const std::filesystem::path& file, std::string_view content);

// Holds the writers' lock of `file` from construction to destruction. A file
// that exists and is not a regular one (also through symbolic links) is not
// locked: Error() says why, and nothing is created beside it.
class SettingsFileLock {
 public:
  explicit SettingsFileLock(const std::filesystem::path& file);
  ~SettingsFileLock();
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

  bool Locked() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

  // Removes the temporary files that writers killed in the middle of a save
  // left beside the file: names of ReplaceFileAtomically's pattern, regular
  // files of this user. Only the lock's holder writes them, so while it is
  // held none is in use. Returns how many were removed; 0 when not locked.
  std::size_t RemoveStaleTemporaries() const;

 private:
  std::filesystem::path target_;  // `file` with its symbolic links followed
  int fd_ = -1;
  std::string error_;
};

}  // namespace tl

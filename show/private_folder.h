#pragma once
// The process's private temporary folder, where a show's embedded music is
// written for the music player to read (DS_AudioFile::MakePlayable).
//
// One per process, shared by every screen: "tessaloom-PID-XXXXXX" under
// $TMPDIR (else /tmp), made on first use by mkdtemp with owner-only access,
// so that no other user can place a file or a link in it. The programs that
// play shows remove it when they end, also when a termination signal ends
// them; a folder left by a process that was killed outright is removed by
// the next run once that process is gone.

#include <cstddef>
#include <filesystem>

namespace tl {

// The folder, made on the first call; empty if it cannot be made, and after
// RemoveProcessTemporaryFolder. Safe on any thread.
std::filesystem::path ProcessTemporaryFolder();

// Removes the folder with what it holds, if this process made it; later calls
// of ProcessTemporaryFolder give an empty path. Safe on any thread, and more
// than once.
void RemoveProcessTemporaryFolder();

// Where temporary folders go: $TMPDIR, else /tmp.
std::filesystem::path TemporaryBase();

// Removes the folders in `base` that are named as ProcessTemporaryFolder
// names them, belong to this user and whose process no longer runs (a process
// of another user, or one that runs, keeps its folder). Returns how many went.
std::size_t RemoveAbandonedTemporaryFolders(const std::filesystem::path& base);

}  // namespace tl

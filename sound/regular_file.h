#pragma once
// The bytes of a file named by a path that may come from a project: read only
// when it is a regular file, never blocking on the way.
//
//   auto bytes = ReadRegularFile(path, kMaxMusicFileBytes);
//   if (!bytes) report bytes.error();   // nothing was read
//
// A symbolic link is followed and counts as what it points to. Anything that is
// not a regular file (a FIFO, a device such as /dev/zero, a folder, a socket)
// is refused before it is opened, and again on the opened descriptor, so that
// a path swapped in between is caught too; the open itself never waits (a
// FIFO opened for reading without a writer returns at once). The bytes are
// read through that descriptor, so what was checked is what is read. A file
// larger than `maxBytes` (or one that grows past it while it is read) is
// refused.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/expected.h"

namespace tl {

Expected<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// The first `count` bytes of the file (all of a shorter one), with the same
// checks; a longer file is not refused.
Expected<std::vector<std::uint8_t>> ReadRegularFileStart(const std::filesystem::path& path, std::size_t count);

}  // namespace tl

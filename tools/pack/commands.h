#pragma once
// The packer's commands. Each reports its problems on `err`, one a line, and
// returns the process's exit status: 0 done, 1 failed (nothing written under
// the output's name), 2 wrong command line.
//
//   tessaloom-pack pack DESCRIPTION.json -o PROJECT
//   tessaloom-pack folder DIR -o PROJECT
//   tessaloom-pack dump PROJECT DIR
//   tessaloom-pack attach PROJECT -o SAVER_COPY [--saver SAVER]

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tl::pack {

struct PackOutcome {
  std::optional<std::vector<std::uint8_t>> archive;  // set when nothing was wrong
  std::vector<std::string> errors;                   // each "FILE: FIELD: what is wrong"
};

// The archive that a description describes. It is read back before it is
// given out: a value that its archive form cannot carry is an error naming
// its field.
PackOutcome PackDescription(const std::filesystem::path& description);

int RunPack(const std::filesystem::path& description, const std::filesystem::path& output, std::ostream& err);
// The show of the pictures in `folder` (not its sub-folders), as the saver
// plays a folder with the default settings, with every picture embedded
// (upright); each file skipped is one line on `err`.
int RunFolder(const std::filesystem::path& folder, const std::filesystem::path& output, std::ostream& err);
// Writes DIR/project.json and every embedded file into DIR.
int RunDump(const std::filesystem::path& project, const std::filesystem::path& folder, std::ostream& err);
// A copy of `saver` with `project` as its resource "DDS" 107, keeping the
// saver's own resources and its permission bits.
int RunAttach(const std::filesystem::path& project, const std::filesystem::path& output,
              const std::filesystem::path& saver, std::ostream& err);

// The saver beside this program: the default of attach.
std::filesystem::path DefaultSaverPath();

// The whole command line without the program name; --help and --version
// answer on `out`.
int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tl::pack

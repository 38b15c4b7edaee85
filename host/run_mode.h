#pragma once
// The run mode of one process, from the command line a desktop starts a
// screen saver with: "/s" full screen, "/p N" a preview inside window N,
// "/c" or "/c:N" the configuration dialog (owned by window N), "/t" a test
// window, "/a N" a password change, "/n" a notice, "/r" silent.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tl {

enum class RunMode : std::int32_t {
  ModeConfigure = 0,
  ModePreview = 1,
  ModeSaver = 2,
  ModeTest = 3,
  ModeChangePassword = 4,
  ModeSilent = 5,
  ModeNotice = 6,
};

struct CommandLine {
  RunMode mode = RunMode::ModeConfigure;
  std::uint64_t parentWindow = 0;  // the window number after "a", "c" or "p"; 0 when none

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Parses a whole command line, program name first. Only the first switch
// ("/" or "-" and one character) counts; without one the mode is ModeConfigure.
CommandLine ParseCommandLine(std::u16string_view line);

// Where the switch that ParseCommandLine goes by starts in `line` (its "/" or
// "-"); npos when the line has none.
std::size_t SwitchSign(std::u16string_view line);

// The command line that `arguments` (argv, program name first) stand for: the
// program name in double quotes, then the arguments separated by one blank.
std::u16string CommandLineFromArguments(std::span<const char* const> arguments);

}  // namespace tl

#pragma once
// What the saver does with the arguments it was started with, before the host
// sees a command line. Three kinds of argument meet here:
//   - the Windows screen-saver switches ("/s", "/p N", "/c", ...; run_mode.h),
//     parsed exactly as on Windows, except that a preview's window may also
//     be written in hexadecimal ("/p 0x200007", as xwininfo and xdotool print
//     it) and must be given;
//   - xscreensaver's ("-root", "--root", "-window-id N" and the environment
//     variable XSCREENSAVER_WINDOW; embedding.h): a preview in its window;
//   - long options, which no Windows switch looks like: "--help" and
//     "--version" answer on standard output; "--pictures DIR" plays the
//     photos of a folder and "--seconds N" shows each N seconds (1 to 3600),
//     wherever they stand (also "--pictures=DIR", "--seconds=N"; an empty
//     DIR chooses nothing); any other is refused.
// A refusal is one line for standard error, and the process ends with status 1.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tl {

// The process's exit statuses: the run ended as it should, or it could not
// start (a wrong command line, no display, no OpenGL 3.3, no window to draw in).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

struct SaverStart {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::u16string commandLine;      // Run: the Windows command line the host acts on
  std::string problem;             // Refuse: what is wrong, without the program's name
  bool underXscreensaver = false;  // Run: the preview is in the window xscreensaver gave
  // Run: "--pictures DIR" and "--seconds N" (xscreensaver's settings of the
  // saver), taken out of the line before the rest is read.
  std::optional<std::string> pictures;
  std::optional<std::uint32_t> seconds;
};

// Reads `arguments` (argv, program name first); `xscreensaverWindow` is the
// value of XSCREENSAVER_WINDOW (null when unset).
SaverStart ReadSaverArguments(std::span<const char* const> arguments, const char* xscreensaverWindow);

// The text of --help and of --version, each ending in a line break.
std::string SaverHelpText();
std::string SaverVersionText();

}  // namespace tl

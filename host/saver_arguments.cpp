/*
 * Turns argv into a SaverStart. TakeShowOptions first removes --pictures and --seconds wherever
 * they stand. The rest then goes through xscreensaver's arguments, then long options, then the
 * Windows command line built by CommandLineFromArguments. A preview's window number is rewritten
 * from hexadecimal into decimal so that ParseCommandLine can read it. Any problem becomes a Refuse
 * with one line of text, and the show options are carried only on a Run.
 */
#include "host/saver_arguments.h"

#include <optional>
#include <string_view>

#include "archive/ds_string.h"
#include "host/embedding.h"
#include "host/run_mode.h"

namespace tl {
namespace {

constexpr std::string_view kProgram = "tessaloom-saver";

// A refusal carries only its problem; the command line, the pictures and the seconds stay empty.
SaverStart Refuse(std::string problem) { return {SaverStart::Action::Refuse, {}, std::move(problem), false, {}, {}}; }

constexpr std::string_view kPicturesOption = "--pictures";
constexpr std::string_view kSecondsOption = "--seconds";
constexpr std::uint32_t kMostSeconds = 3600;

// The show options taken out of `arguments`, and the arguments left; or the
// problem with one of them.
struct ShowOptions {
  std::optional<std::string> pictures;
  std::optional<std::uint32_t> seconds;
  std::vector<const char*> rest;
  std::optional<std::string> problem;
};

// Four characters at most keeps the value at or below 9999, so it cannot overflow before the range
// check; "0060" gives 60, while "0", "3601", "+5" and "" are refused.
std::optional<std::uint32_t> ParseSeconds(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value == 0 || value > kMostSeconds) return std::nullopt;
  return value;
}

// argv[0] is never matched as an option and always goes to rest. A null argument also goes to
// rest. A later repeat of an option overwrites the earlier one, and the scan stops at the first
// problem.
ShowOptions TakeShowOptions(std::span<const char* const> arguments) {
  ShowOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i];
    const std::string_view text = argument == nullptr || i == 0 ? std::string_view{} : std::string_view(argument);
    std::string_view option;
    std::optional<std::string_view> value;
    for (const std::string_view name : {kPicturesOption, kSecondsOption}) {
      if (text == name) {
        option = name;
        // The separate form takes the next argument whatever it looks like, so "--pictures -s"
        // takes "-s" as the folder.
        if (i + 1 < arguments.size() && arguments[i + 1] != nullptr) value = arguments[++i];
      } else if (text.starts_with(name) && text.size() > name.size() && text[name.size()] == '=') {
        option = name;
        value = text.substr(name.size() + 1);
      }
    }
    if (option.empty()) {
      options.rest.push_back(argument);
      continue;
    }
    if (option == kPicturesOption) {
      // An empty folder is no choice (a settings field left empty): the stored settings stand.
      if (!value) {
        options.problem = "--pictures needs the folder whose pictures to show";
      } else if (!value->empty()) {
        options.pictures = std::string(*value);
      }
    } else {
      // A trailing "--seconds" has no value and is reported with empty quotes.
      options.seconds = value ? ParseSeconds(*value) : std::nullopt;
      if (!options.seconds) {
        options.problem = "--seconds needs the seconds each picture shows, a whole number from 1 to 3600, not \"" +
                          DiagnosticText(value.value_or("")) + "\"";
      }
    }
    if (options.problem) return options;
  }
  return options;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The argument that holds the switch sign the Windows rule goes by, when it
// begins with "--": a long option. Null otherwise.
const char* LongOption(std::span<const char* const> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == nullptr) continue;
    const std::string_view argument = arguments[i];
    const std::size_t sign = argument.find_first_of("/-");
    if (sign == std::string_view::npos) continue;
    // A single-dash switch such as "-s" has its sign at 0 but is no long option, so it is left to
    // the Windows rule.
    return sign == 0 && argument.starts_with("--") ? arguments[i] : nullptr;
  }
  return nullptr;
}

// xscreensaver's own arguments: whether one asks for its window, and the
// first "-window-id" whose number is missing or wrong.
struct XscreensaverArguments {
  bool root = false;
  std::optional<std::string> badWindowId;
};

// -root is noticed anywhere, but only the first -window-id with a missing or unreadable number is
// reported.
XscreensaverArguments FindXscreensaverArguments(std::span<const char* const> arguments) {
  XscreensaverArguments found;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == nullptr) continue;
    const std::string_view argument = arguments[i];
    if (argument == "-root" || argument == "--root") found.root = true;
    if ((argument == "-window-id" || argument == "--window-id") && !found.badWindowId) {
      // A -window-id that is the last argument has no number.
      const char* number = i + 1 < arguments.size() ? arguments[i + 1] : nullptr;
      if (number == nullptr) {
        found.badWindowId = std::string(argument) + " needs the number of the window to draw in";
      } else if (!ParseWindowNumber(number)) {
        found.badWindowId = std::string(argument) + " needs a window number (decimal, or hexadecimal with 0x), not \"" +
                            DiagnosticText(number) + "\"";
      }
    }
  }
  return found;
}

// Where the Windows rule reads a preview's window it reads decimal digits, so
// "/p 0x200007" would be window 0. Rewritten: the window in decimal wherever
// the digits it reads begin with "0x" and a hexadecimal digit. nullopt when
// that number does not fit a window.
std::optional<std::u16string> PreviewWindowInDecimal(std::u16string line) {
  const std::size_t sign = SwitchSign(line);
  // Called only for a line that ParseCommandLine found to be a preview, so a sign exists; like
  // WindowNumber, it then skips every non-digit.
  std::size_t at = sign + 2;  // past the sign and the letter
  while (at < line.size() && !IsDigit(line[at])) ++at;
  // A decimal number, or "0x" without a hexadecimal digit after it, is returned unchanged for
  // ParseCommandLine to read as it would on Windows.
  if (at + 2 >= line.size() || line[at] != u'0' || (line[at + 1] != u'x' && line[at + 1] != u'X') ||
      !IsHexDigit(line[at + 2])) {
    return line;
  }
  std::size_t end = at + 2;
  while (end < line.size() && IsHexDigit(line[end])) ++end;
  const std::optional<std::uint64_t> window = ParseWindowNumber(ToUtf8(line.substr(at, end - at)));
  if (!window) return std::nullopt;
  // Only the hexadecimal run is replaced: "/p 0x200007" becomes "/p 2097159", and the text before
  // and after it stays.
  return line.substr(0, at) + FromUtf8(std::to_string(*window)) + line.substr(end);
}

}  // namespace

namespace {

SaverStart ReadWindowsAndXscreensaverArguments(std::span<const char* const> arguments,
                                               const char* xscreensaverWindow) {
  // 1. Started by xscreensaver: a preview in its window, whatever else the arguments say.
  const XscreensaverArguments xscreensaver = FindXscreensaverArguments(arguments);
  // A bad -window-id refuses before any other argument is looked at.
  if (xscreensaver.badWindowId) return Refuse(*xscreensaver.badWindowId);
  if (const std::optional<std::uint64_t> window = XscreensaverWindow(arguments, xscreensaverWindow)) {
    const std::string preview = "/p " + std::to_string(*window);
    const char* const line[] = {arguments.empty() ? "" : arguments[0], preview.c_str()};
    // The line is rebuilt from the program name and "/p N" alone, so every other switch is
    // dropped.
    return {SaverStart::Action::Run, CommandLineFromArguments(line), {}, true, {}, {}};
  }
  // -root without a usable window is refused, with a different text when XSCREENSAVER_WINDOW is
  // set but unreadable.
  if (xscreensaver.root) {
    if (xscreensaverWindow != nullptr) {
      return Refuse(std::string("-root: XSCREENSAVER_WINDOW is \"") + DiagnosticText(xscreensaverWindow) +
                    "\", which is not a window number");
    }
    return Refuse(
        "-root draws in the window xscreensaver names in XSCREENSAVER_WINDOW, and none is named (for the saver on "
        "every monitor: /s)");
  }

  // 2. Long options.
  if (const char* option = LongOption(arguments)) {
    const std::string_view name = option;
    if (name == "--help") return {SaverStart::Action::Help, {}, {}, false, {}, {}};
    if (name == "--version") return {SaverStart::Action::Version, {}, {}, false, {}, {}};
    // Any other long option is refused, including ones that look like show options with a typo.
    return Refuse("unknown option \"" + DiagnosticText(name) + "\"");
  }

  // 3. The Windows command line; a preview needs its window.
  const std::u16string line = CommandLineFromArguments(arguments);
  // Every other mode runs on the line as it is; an unknown switch letter is already ModeSaver in
  // ParseCommandLine.
  if (ParseCommandLine(line).mode != RunMode::ModePreview) return {SaverStart::Action::Run, line, {}, false, {}, {}};
  const std::optional<std::u16string> decimal = PreviewWindowInDecimal(line);
  // Window 0 is refused, which covers "/p" without a number, "/p abc" and "/p 0" alike.
  if (!decimal || ParseCommandLine(*decimal).parentWindow == 0) {
    return Refuse("/p needs the number of the window to draw in (decimal, or hexadecimal with 0x)");
  }
  return {SaverStart::Action::Run, *decimal, {}, false, {}, {}};
}

}  // namespace

SaverStart ReadSaverArguments(std::span<const char* const> given, const char* xscreensaverWindow) {
  // 0. The show options, wherever they stand: a folder's path may hold "/" and "-".
  const ShowOptions options = TakeShowOptions(given);
  if (options.problem) return Refuse(*options.problem);
  SaverStart start = ReadWindowsAndXscreensaverArguments(options.rest, xscreensaverWindow);
  // Help, version and refusals drop the show options; only a run carries them on.
  if (start.action == SaverStart::Action::Run) {
    start.pictures = options.pictures;
    start.seconds = options.seconds;
  }
  return start;
}

std::string SaverHelpText() {
  const std::string p(kProgram);
  return "Usage: " + p +
         " [SWITCH]\n"
         "Plays the animated scene project it carries, as a screen saver.\n"
         "\n"
         "Switches: \"/\" or \"-\" and one letter, in any case; only the first one counts.\n"
         "  /s            full screen on every monitor, until a key, a mouse button or a\n"
         "                moving mouse\n"
         "  /t            a test window; only closing it ends the program\n"
         "  /p WINDOW     a preview inside the X11 window WINDOW (decimal, or hexadecimal\n"
         "                with 0x, as xwininfo prints it), until that window goes\n"
         "  /c, /c:WINDOW the settings dialog (owned by WINDOW); also without a switch\n"
         "  /a, /n, /r    nothing (password change, notice, silent)\n"
         "\n"
         "Under xscreensaver (XSCREENSAVER_WINDOW set, or -window-id WINDOW) it plays in\n"
         "the window xscreensaver gives; -root and --root ask for that window.\n"
         "\n"
         "  --pictures DIR  play the pictures of the folder DIR instead of the built-in\n"
         "                show (JPEG, PNG, GIF, BMP, TGA, DDS), whatever the settings say\n"
         "  --seconds N   show each picture of a folder N seconds (1 to 3600)\n"
         "  --help        show this help and end\n"
         "  --version     show the version and end\n"
         "\n"
         "Exit status: 0 when the run ended as it should; 1 when it could not start (a\n"
         "wrong command line, no display, no OpenGL 3.3, a window that does not exist)\n"
         "or stopped on an error it showed.\n";
}

// TL_VERSION is a string literal supplied when the program is built.
std::string SaverVersionText() { return std::string(kProgram) + " " + TL_VERSION + "\n"; }

}  // namespace tl

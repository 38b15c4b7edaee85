#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "archive/ds_string.h"
#include "host/embedding.h"
#include "host/run_mode.h"

namespace tl {
namespace {

struct CommandLineCase {
  const char16_t* line;
  RunMode mode;
  std::uint64_t parent;
};

constexpr std::array<CommandLineCase, 27> kCases = {{
    {u"saver.scr /s", RunMode::ModeSaver, 0},
    {u"saver.scr /p 123456", RunMode::ModePreview, 123456},
    {u"saver.scr /c:77", RunMode::ModeConfigure, 77},
    {u"saver.scr -T", RunMode::ModeTest, 0},
    {u"saver.scr", RunMode::ModeConfigure, 0},
    {u"", RunMode::ModeConfigure, 0},
    // No switch: configuration, whatever words follow the name.
    {u"saver.scr settings please", RunMode::ModeConfigure, 0},
    // A quoted name with blanks is skipped whole; switches are case-blind.
    {u"\"C:\\Program Files\\My Saver\\saver.scr\" /P 42", RunMode::ModePreview, 42},
    // A switch sign inside the quoted name does not count.
    {u"\"/t-t\" /s", RunMode::ModeSaver, 0},
    // An unclosed quote swallows the whole line.
    {u"\"saver.scr /s", RunMode::ModeConfigure, 0},
    // Without quotes only the first word is the name.
    {u"saver.scr/t /s", RunMode::ModeSaver, 0},
    {u"saver.scr /c", RunMode::ModeConfigure, 0},
    {u"saver.scr /c 0x10", RunMode::ModeConfigure, 0},
    {u"saver.scr /c:12:34", RunMode::ModeConfigure, 12},
    {u"saver.scr /", RunMode::ModeSaver, 0},
    {u"saver.scr /x", RunMode::ModeSaver, 0},
    {u"saver.scr /S", RunMode::ModeSaver, 0},
    {u"saver.scr /n", RunMode::ModeNotice, 0},
    {u"saver.scr /r", RunMode::ModeSilent, 0},
    {u"saver.scr /a 99", RunMode::ModeChangePassword, 99},
    {u"saver.scr -a", RunMode::ModeChangePassword, 0},
    // Only the first switch counts.
    {u"saver.scr /t /s", RunMode::ModeTest, 0},
    {u"saver.scr word-s", RunMode::ModeSaver, 0},
    // Only a, c and p take a window; the number may be far away.
    {u"saver.scr /s 55", RunMode::ModeSaver, 0},
    {u"saver.scr /p  window  3", RunMode::ModePreview, 3},
    {u"saver.scr /p", RunMode::ModePreview, 0},
    // A number too long for a window saturates instead of wrapping to another.
    {u"saver.scr /p 99999999999999999999999", RunMode::ModePreview, std::numeric_limits<std::uint64_t>::max()},
}};

TEST(CommandLine, EveryCaseGivesItsModeAndWindow) {
  for (const CommandLineCase& c : kCases) {
    const CommandLine parsed = ParseCommandLine(c.line);
    EXPECT_EQ(parsed.mode, c.mode) << ToUtf8(c.line);
    EXPECT_EQ(parsed.parentWindow, c.parent) << ToUtf8(c.line);
  }
}

TEST(CommandLine, ArgumentsBecomeOneLineWithTheProgramQuoted) {
  const std::vector<const char*> arguments = {"/opt/My \"Saver\"/tessaloom-saver", "/p", "42"};
  const std::u16string line = CommandLineFromArguments(arguments);
  EXPECT_EQ(line, u"\"/opt/My Saver/tessaloom-saver\" /p 42");
  EXPECT_EQ(ParseCommandLine(line), (CommandLine{RunMode::ModePreview, 42}));
  // A path with a switch sign and blanks does not take the mode.
  const std::vector<const char*> onlyName = {"/usr/lib/my -t saver/tessaloom-saver"};
  EXPECT_EQ(ParseCommandLine(CommandLineFromArguments(onlyName)), (CommandLine{RunMode::ModeConfigure, 0}));
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

TEST(Xscreensaver, TheWindowComesFromTheArgumentsOrTheEnvironment) {
  struct Case {
    std::vector<const char*> arguments;
    const char* environment;
    std::optional<std::uint64_t> window;
  };
  const std::vector<Case> cases = {
      {{"saver", "-root"}, "0x2a00007", 0x2a00007},
      {{"saver", "--root"}, "44040199", 44040199},
      {{"saver"}, "0X1F", 0x1f},
      {{"saver", "-window-id", "0x400001"}, nullptr, 0x400001},
      {{"saver", "--window-id", "123"}, "0x999", 123},  // the argument wins
      {{"saver", "/s"}, nullptr, std::nullopt},         // not under xscreensaver
      {{"saver", "-root"}, nullptr, std::nullopt},
      {{"saver", "-window-id"}, nullptr, std::nullopt},  // a switch without its number
      {{"saver"}, "", std::nullopt},
      {{"saver"}, "0", std::nullopt},
      {{"saver"}, "0x", std::nullopt},
      {{"saver"}, "12ab", std::nullopt},
      {{"saver"}, "-5", std::nullopt},
      {{"saver"}, "0x10000000000000000", std::nullopt},  // does not fit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XscreensaverWindow(c.arguments, c.environment), c.window)
        << (c.arguments.size() > 1 ? c.arguments[1] : "") << " / " << (c.environment ? c.environment : "(unset)");
  }
}

}  // namespace
}  // namespace tl

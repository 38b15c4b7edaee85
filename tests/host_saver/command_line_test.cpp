#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ds_string.h"
#include "host/embedding.h"
#include "host/run_mode.h"
#include "host/saver_arguments.h"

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

namespace tl {
namespace {

// What the process does with its arguments: the Windows switches as the host
// parses them, xscreensaver's window, long options, and the refusals.
TEST(SaverArguments, EachCommandLineRunsTheModeItNamesOrIsAnsweredHere) {
  using Action = SaverStart::Action;
  struct Case {
    std::vector<const char*> arguments;  // after the program name
    const char* environment;             // XSCREENSAVER_WINDOW
    Action action;
    CommandLine parsed;   // Run: what the host makes of the command line
    const char* problem;  // Refuse: a part of the line on standard error
  };
  const Case cases[] = {
      // The Windows switches, as parsed there.
      {{}, nullptr, Action::Run, {RunMode::ModeConfigure, 0}, ""},
      {{"/s"}, nullptr, Action::Run, {RunMode::ModeSaver, 0}, ""},
      {{"-S"}, nullptr, Action::Run, {RunMode::ModeSaver, 0}, ""},
      {{"/c:77"}, nullptr, Action::Run, {RunMode::ModeConfigure, 77}, ""},
      {{"/c", "0x10"}, nullptr, Action::Run, {RunMode::ModeConfigure, 0}, ""},  // hexadecimal only for a preview
      {{"/t", "--help"}, nullptr, Action::Run, {RunMode::ModeTest, 0}, ""},     // only the first switch counts
      {{"-h"}, nullptr, Action::Run, {RunMode::ModeSaver, 0}, ""},              // a letter of no meaning: full screen
      {{"/r"}, nullptr, Action::Run, {RunMode::ModeSilent, 0}, ""},
      {{"/p", "123456"}, nullptr, Action::Run, {RunMode::ModePreview, 123456}, ""},
      {{"/p:42"}, nullptr, Action::Run, {RunMode::ModePreview, 42}, ""},
      // A preview's window in hexadecimal, as xwininfo and xdotool print it.
      {{"/p", "0x200007"}, nullptr, Action::Run, {RunMode::ModePreview, 0x200007}, ""},
      {{"-P", "0XaBc"}, nullptr, Action::Run, {RunMode::ModePreview, 0xabc}, ""},
      {{"/p:0x1f"}, nullptr, Action::Run, {RunMode::ModePreview, 0x1f}, ""},
      {{"/p", "0x12zz"}, nullptr, Action::Run, {RunMode::ModePreview, 0x12}, ""},  // stops where the digits do
      {{"/p", "012"}, nullptr, Action::Run, {RunMode::ModePreview, 12}, ""},
      // A preview needs its window.
      {{"/p"}, nullptr, Action::Refuse, {}, "/p needs the number of the window"},
      {{"/p", "0"}, nullptr, Action::Refuse, {}, "/p needs the number of the window"},
      {{"/p", "0x"}, nullptr, Action::Refuse, {}, "/p needs the number of the window"},
      {{"/p", "0x0"}, nullptr, Action::Refuse, {}, "/p needs the number of the window"},
      {{"/p", "0x10000000000000000"}, nullptr, Action::Refuse, {}, "/p needs the number of the window"},
      // Long options.
      {{"--help"}, nullptr, Action::Help, {}, ""},
      {{"--version"}, nullptr, Action::Version, {}, ""},
      {{"--version", "/s"}, nullptr, Action::Version, {}, ""},
      {{"--hepl"}, nullptr, Action::Refuse, {}, "unknown option \"--hepl\""},
      {{"--help=all"}, nullptr, Action::Refuse, {}, "unknown option \"--help=all\""},
      {{"--"}, nullptr, Action::Refuse, {}, "unknown option \"--\""},
      {{"--s"}, nullptr, Action::Refuse, {}, "unknown option \"--s\""},
      {{"--\x1b[2J"}, nullptr, Action::Refuse, {}, "unknown option \"--\\x1b[2J\""},  // no terminal control
      // Under xscreensaver: its window, whatever the rest says.
      {{"--root"}, "0x2a00007", Action::Run, {RunMode::ModePreview, 0x2a00007}, ""},
      {{"-root"}, "44040199", Action::Run, {RunMode::ModePreview, 44040199}, ""},
      {{"--help"}, "0x2a00007", Action::Run, {RunMode::ModePreview, 0x2a00007}, ""},
      {{"-window-id", "0x400001"}, nullptr, Action::Run, {RunMode::ModePreview, 0x400001}, ""},
      // xscreensaver's arguments without a window.
      {{"-root"}, nullptr, Action::Refuse, {}, "-root draws in the window xscreensaver names"},
      {{"/s", "--root"}, nullptr, Action::Refuse, {}, "-root draws in the window xscreensaver names"},
      {{"-root"}, "12ab", Action::Refuse, {}, "XSCREENSAVER_WINDOW is \"12ab\", which is not a window number"},
      {{"-window-id"}, nullptr, Action::Refuse, {}, "-window-id needs the number of the window"},
      {{"--window-id", "root"}, "0x10", Action::Refuse, {}, "--window-id needs a window number"},
      // The show options are taken out wherever they stand; the switches read the rest as before.
      {{"--pictures", "/home/me/Photos", "/s"}, nullptr, Action::Run, {RunMode::ModeSaver, 0}, ""},
      {{"/s", "--pictures=/p 9", "--seconds", "12"}, nullptr, Action::Run, {RunMode::ModeSaver, 0}, ""},
      {{"--pictures", "/t"}, nullptr, Action::Run, {RunMode::ModeConfigure, 0}, ""},  // a folder, not a switch
      {{"--root", "--pictures", "-x", "--seconds=3600"}, "0x10", Action::Run, {RunMode::ModePreview, 0x10}, ""},
      {{"--pictures"}, nullptr, Action::Refuse, {}, "--pictures needs the folder"},
      {{"/s", "--pictures"}, nullptr, Action::Refuse, {}, "--pictures needs the folder"},
      {{"--seconds", "0"}, nullptr, Action::Refuse, {}, "from 1 to 3600, not \"0\""},
      {{"--seconds", "3601"}, nullptr, Action::Refuse, {}, "not \"3601\""},
      {{"--seconds", "-5"}, nullptr, Action::Refuse, {}, "not \"-5\""},
      {{"--seconds=99999999999"}, nullptr, Action::Refuse, {}, "not \"99999999999\""},
      {{"--seconds"}, nullptr, Action::Refuse, {}, "--seconds needs the seconds"},
      {{"--picture", "x"}, nullptr, Action::Refuse, {}, "unknown option \"--picture\""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> arguments = {"/usr/bin/tessaloom-saver"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(argument) + " ";
    const SaverStart start = ReadSaverArguments(arguments, c.environment);
    ASSERT_EQ(start.action, c.action) << shown << start.problem;
    if (c.action == Action::Run) {
      EXPECT_EQ(ParseCommandLine(start.commandLine), c.parsed) << shown;
      EXPECT_TRUE(start.problem.empty()) << shown;
      // Only xscreensaver's window makes a run xscreensaver's; "/p N" is a preview of the settings.
      const bool windowId = !c.arguments.empty() && std::string_view(c.arguments[0]) == "-window-id";
      EXPECT_EQ(start.underXscreensaver, c.environment != nullptr || windowId) << shown;
    }
    if (c.action != Action::Run) {
      EXPECT_FALSE(start.pictures) << shown;
      EXPECT_FALSE(start.seconds) << shown;
    }
    if (c.action == Action::Refuse) {
      EXPECT_NE(start.problem.find(c.problem), std::string::npos) << start.problem;
    }
  }
}

TEST(SaverArguments, ShowOptionsCarryTheirValues) {
  struct Case {
    std::vector<const char*> arguments;
    std::optional<std::string> pictures;
    std::optional<std::uint32_t> seconds;
  };
  const Case cases[] = {
      {{"/s"}, std::nullopt, std::nullopt},
      {{"--pictures", "/home/me/My Photos", "/s"}, "/home/me/My Photos", std::nullopt},
      {{"/s", "--seconds", "7", "--pictures=rel/dir"}, "rel/dir", 7u},
      {{"--seconds=1"}, std::nullopt, 1u},
      {{"--pictures", "a", "--pictures", "b"}, "b", std::nullopt},  // the last one counts
      {{"/s", "--pictures", "", "--seconds", "10"}, std::nullopt, 10u},  // an empty field chooses no folder
      {{"/s", "--pictures="}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<const char*> arguments = {"tessaloom-saver"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const SaverStart start = ReadSaverArguments(arguments, nullptr);
    ASSERT_EQ(start.action, SaverStart::Action::Run) << start.problem;
    EXPECT_EQ(start.pictures, c.pictures);
    EXPECT_EQ(start.seconds, c.seconds);
  }
}

TEST(SaverArguments, HelpNamesEverySwitchAndVersionTheProgram) {
  const std::string help = SaverHelpText();
  for (const char* word : {"Usage: tessaloom-saver", "/s ", "/t ", "/p WINDOW", "/c", "/a, /n, /r", "--help",
                           "--version", "-window-id", "--pictures DIR", "--seconds N", "Exit status"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(SaverVersionText(), std::string("tessaloom-saver ") + TL_TEST_VERSION + "\n");
}

}  // namespace
}  // namespace tl

// The website button: the browser command split by the Windows rules, "%1"
// replaced or the address appended, and a real process (a stand-in browser)
// receiving the address as one argument without any shell.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "host/config_dialog_logic.h"
#include "host/web_address.h"
#include "tests/host_settings/host_settings_fixture.h"

namespace tl {
namespace {

using Arguments = std::vector<std::string>;

// One command line and the argument vector SplitCommandLine must make of it; a line of blanks
// gives no arguments at all.
struct SplitCase {
  const char* line;
  Arguments expected;
};

// The cases trace the rules. Backslashes are literal unless a quote follows. 2n backslashes before
// a quote give n backslashes and the quote toggles quoting; 2n+1 give n and a literal quote. ""
// inside quotes gives one quote, and a tab separates like a space. In the program name a quote
// only toggles quoting, so backslashes there stay as written.
TEST(HostSettingsBrowser, SplitsCommandLinesByTheWindowsRules) {
  const std::vector<SplitCase> cases = {
      {R"("C:\Program Files\b.exe" -url "%1")", {R"(C:\Program Files\b.exe)", "-url", "%1"}},
      {R"("a b c" d e)", {"a b c", "d", "e"}},
      {R"(prog "ab\"c" "\\" d)", {"prog", R"(ab"c)", R"(\)", "d"}},
      {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
      {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
      {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
      {R"(prog "a""b" "")", {"prog", R"(a"b)", ""}},
      {R"(C:\dir\prog.exe	tab)", {R"(C:\dir\prog.exe)", "tab"}},
      {R"("C:\dir with\x"y z)", {R"(C:\dir with\xy)", "z"}},  // the program name keeps no quotes
      {"   ", {}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

// stored is the browser command as read from settings; nullopt stands for no stored command.
struct ArgumentsCase {
  std::optional<std::string> stored;
  Arguments expected;
};

// An argument that is exactly %1 is replaced by the address; if none is, the address goes last. A
// missing or empty command, or one whose program name is empty, falls back to xdg-open. The
// address holds "&" and quotes to show it passes through unchanged as a single argument.
TEST(HostSettingsBrowser, PlacesTheAddressAtThePlaceholderOrAtTheEnd) {
  const std::string address = "https://x.example/?a=1&b=\"2\"";
  const std::vector<ArgumentsCase> cases = {
      {R"("C:\b.exe" -url "%1")", {R"(C:\b.exe)", "-url", address}},
      {R"(browser %1 --new-tab)", {"browser", address, "--new-tab"}},
      {R"(browser --new-window)", {"browser", "--new-window", address}},
      {R"(browser "%1 extra")", {"browser", "%1 extra", address}},  // no argument is the placeholder
      {std::nullopt, {"xdg-open", address}},
      {"", {"xdg-open", address}},
      {R"("" %1)", {"xdg-open", address}},
  };
  for (const ArgumentsCase& c : cases) {
    EXPECT_EQ(BrowserArguments(c.stored, address), c.expected) << c.stored.value_or("(none)");
  }
}

// Runs the stand-in browser through OpenWebAddress and reads what it received.
class HostSettingsBrowserLaunch : public test::HostSettingsFixture {
 protected:
  // Tells the launched program where to write what it received; Received reads that file once the
  // process has exited.
  void SetUp() override { ::setenv("TL_FAKE_BROWSER_OUTPUT", output_.c_str(), 1); }
  void TearDown() override { ::unsetenv("TL_FAKE_BROWSER_OUTPUT"); }

  // The command is written through a separate store and saved, so the store under test, opened
  // later on the same file, reads it as another process would.
  void StoreBrowserCommand(const std::string& command) {
    SettingsStore other(file_);
    other.CreateKey(SettingsRoot::ClassesRoot, kBrowserCommandKey)->SetValue("", command);
    ASSERT_TRUE(other.Save().ok());
  }

  // The arguments the browser received after its program name; the first
  // element is the count of descriptors it inherited.
  Arguments Received(const Expected<StartedProcess>& browser) {
    EXPECT_TRUE(browser) << browser.error();
    if (!browser) return {};
    int status = 0;
    // Waiting on that exact child makes sure the output file is complete before it is read; the
    // child must also have exited with status 0.
    EXPECT_EQ(::waitpid(browser->processId, &status, 0), browser->processId);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string data = test::ReadWholeFile(output_);
    Arguments received;
    // The file holds strings each ended by a NUL; every pass takes the text up to the next NUL and
    // moves past it.
    for (std::size_t at = 0; at < data.size();) {
      const std::size_t end = data.find('\0', at);
      received.push_back(data.substr(at, end - at));
      at = end + 1;
    }
    return received;
  }

  std::filesystem::path output_ = folder_ / "received";
};

// The address holds a space, quotes, semicolons, backticks and $(...). If any shell parsed it,
// touch would create folder_/injected, which the test then checks is absent.
TEST_F(HostSettingsBrowserLaunch, CommandWithPlaceholderGetsTheAddressAsOneArgument) {
  StoreBrowserCommand(std::string("\"") + TL_FAKE_BROWSER + "\" --flag \"%1\" --after");
  const std::string address = "https://x.example/a b?q=\"x\";touch " + (folder_ / "injected").string() + ";`id`$(id)";
  // A descriptor the browser must not inherit.
  const int open = ::open(file_.c_str(), O_RDONLY);
  SettingsStore store(file_);
  const Arguments received = Received(OpenWebAddress(store, address));
  ::close(open);
  EXPECT_EQ(received, (Arguments{"0", "--flag", address, "--after"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "injected"));
}

TEST_F(HostSettingsBrowserLaunch, CommandWithoutPlaceholderGetsTheAddressAppended) {
  StoreBrowserCommand(std::string("\"") + TL_FAKE_BROWSER + "\" --new-window");
  SettingsStore store(file_);
  EXPECT_EQ(Received(OpenWebAddress(store, "https://x.example/")),
            (Arguments{"0", "--new-window", "https://x.example/"}));
}

// With no stored command, the dialog's website button falls back to xdg-open looked up through
// PATH. PATH is pointed at a folder holding only a link named xdg-open to the test program, and is
// restored right after the launch, before the wait.
TEST_F(HostSettingsBrowserLaunch, WithoutAStoredCommandXdgOpenIsStarted) {
  const std::filesystem::path bin = folder_ / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(TL_FAKE_BROWSER, bin / "xdg-open");
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", bin.c_str(), 1);
  SettingsStore store(file_);
  ApplicationSettings settings(store);
  std::vector<MonitorRecord> monitors;
  std::vector<AdapterRecord> adapters;
  std::uint32_t reverse = 0;
  // Empty monitor and adapter lists are enough, since only OpenWebsite is used.
  ConfigDialogLogic config(settings, {monitors, adapters, reverse});
  const Expected<StartedProcess> browser = config.OpenWebsite();
  ::setenv("PATH", oldPath.c_str(), 1);

  const Arguments received = Received(browser);
  // Two elements: the inherited-descriptor count and the address, so xdg-open receives nothing but
  // the address.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1], MakerWebsiteAddress());
  EXPECT_TRUE(received[1].starts_with("https://"));
  EXPECT_TRUE(received[1].ends_with(
      "/?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1"));
}

// A program that does not exist makes OpenWebAddress fail rather than return a process, and the
// error text carries the program's path.
TEST_F(HostSettingsBrowserLaunch, AMissingBrowserIsReportedAsNotStarted) {
  StoreBrowserCommand("\"" + (folder_ / "no-such-browser").string() + "\" \"%1\"");
  SettingsStore store(file_);
  const Expected<StartedProcess> browser = OpenWebAddress(store, "https://x.example/");
  EXPECT_FALSE(browser);
  EXPECT_NE(browser.error().find("no-such-browser"), std::string::npos) << browser.error();
}

}  // namespace
}  // namespace tl

#pragma once
// Opening a web address in the user's browser.
//
// The browser command comes from the default value of the classes-root key
// "http\shell\open\command" when one is stored there, otherwise it is
// "xdg-open". The stored command line is split into arguments by the Windows
// command-line rules; an argument "%1" is replaced by the address, or the address
// is added as the last argument when there is none. The browser is started as a
// new process without a shell, so the address always arrives as one argument,
// whatever blanks, quotes or semicolons it holds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/expected.h"
#include "platform/settings/settings_store.h"

namespace tl {

inline constexpr std::string_view kBrowserCommandKey = "http\\shell\\open\\command";
inline constexpr std::string_view kFallbackBrowser = "xdg-open";
inline constexpr std::string_view kWebsiteQuery =
    "?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1";

// The maker's page (a build setting) with the campaign query appended.
std::string MakerWebsiteAddress();

// Splits a command line as Windows programs do: the program name ends at the
// first blank outside double quotes, and its quotes are dropped; in the other
// arguments 2n backslashes before a quote give n backslashes and the quote opens
// or closes a quoted part, 2n+1 give n backslashes and a literal quote, "" inside
// a quoted part gives a literal quote, and other backslashes are kept.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The browser's arguments (program first) for `address`.
std::vector<std::string> BrowserArguments(const std::optional<std::string>& storedCommand, std::string_view address);

// A process that was started; the caller reaps it.
struct StartedProcess {
  int processId = -1;
};

// Starts `arguments[0]` (searched on PATH) with the arguments, in a session of
// its own, with standard input from /dev/null and no other descriptors beyond
// standard output and error; or says why it could not.
Expected<StartedProcess> StartProcess(const std::vector<std::string>& arguments);

// Opens `address` in the browser: the browser process, or why none was created.
Expected<StartedProcess> OpenWebAddress(SettingsStore& store, std::string_view address);

}  // namespace tl

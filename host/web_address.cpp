#include "host/web_address.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>

#include "host/website_config.h"

extern char** environ;

namespace tl {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kPlaceholder = "%1";

// Frees the spawn attributes and file actions however StartProcess leaves.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
};

}  // namespace

std::string MakerWebsiteAddress() { return std::string(kMakerWebsite) + std::string(kWebsiteQuery); }

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return arguments;

  std::string program;
  for (bool quoted = false; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      program += line[i];
    }
  }
  arguments.push_back(std::move(program));

  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      const char c = line[i];
      if (c == '\\') {
        std::size_t count = 0;
        while (i < line.size() && line[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          argument.append(count / 2, '\\');
          if (count % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(count, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += c;
        ++i;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<std::string> BrowserArguments(const std::optional<std::string>& storedCommand, std::string_view address) {
  std::vector<std::string> arguments;
  if (storedCommand) arguments = SplitCommandLine(*storedCommand);
  if (arguments.empty() || arguments.front().empty()) arguments = {std::string(kFallbackBrowser)};
  bool placed = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == kPlaceholder) {
      arguments[i] = address;
      placed = true;
    }
  }
  if (!placed) arguments.emplace_back(address);
  return arguments;
}

Expected<StartedProcess> StartProcess(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Error{"no program to start"};
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&setup.attributes, &none);
  // A session of its own: the browser outlives the dialog and its terminal.
  ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif

  pid_t process = -1;
  const int error = ::posix_spawnp(&process, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
  if (error != 0) return Error{"cannot start " + arguments.front() + ": " + std::strerror(error)};
  return StartedProcess{process};
}

Expected<StartedProcess> OpenWebAddress(SettingsStore& store, std::string_view address) {
  std::optional<std::string> command;
  if (const std::optional<SettingsKey> key = store.OpenKey(SettingsRoot::ClassesRoot, kBrowserCommandKey)) {
    command = key->QueryString("");
  }
  return StartProcess(BrowserArguments(command, address));
}

}  // namespace tl

/*
 * Runs the process from argv to exit status. SaverMain reads the arguments together with
 * XSCREENSAVER_WINDOW and answers help, version and refusals itself. For a run, it clears leftover
 * temporary folders before calling `run` and removes this process's own folder after it.
 * RunScreensaver is the usual `run`: it passes the xscreensaver flag, initializes the host and
 * executes its mode.
 */
#include "host/saver_main.h"

#include <cstdlib>
#include <iostream>
#include <span>

#include "host/saver_arguments.h"
#include "show/private_folder.h"

namespace tl {

int SaverMain(int argc, const char* const* argv, const std::function<int(const SaverStart& start)>& run) {
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  const SaverStart start = ReadSaverArguments(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  switch (start.action) {
    case SaverStart::Action::Help:
      std::cout << SaverHelpText() << std::flush;
      // Status 1 reports that writing to standard output failed, for example into a closed pipe.
      return std::cout ? kExitSuccess : kExitFailure;
    case SaverStart::Action::Version:
      std::cout << SaverVersionText() << std::flush;
      return std::cout ? kExitSuccess : kExitFailure;
    case SaverStart::Action::Refuse:
      std::cerr << "tessaloom-saver: " << start.problem << "\nTry \"tessaloom-saver --help\".\n";
      return kExitFailure;
    case SaverStart::Action::Run:
      break;
  }
  // What an earlier run killed outright left behind, then this run's own.
  RemoveAbandonedTemporaryFolders(TemporaryBase());
  const int status = run(start);
  // This runs after `run` returns, whatever status it gave.
  RemoveProcessTemporaryFolder();
  return status;
}

int RunScreensaver(CD3DScreensaver& saver, const res::ResourceModule* instance, const SaverStart& start) {
  // The flag is set first, so it is in place for everything Initialize does.
  saver.SetUnderXscreensaver(start.underXscreensaver);
  const HResult started = saver.Initialize(instance, start.commandLine);
  if (Failed(started)) {
    saver.ShowErrorMessage(started);
    return kExitFailure;
  }
  // ExecuteMode's result becomes the exit status as it is.
  return saver.ExecuteMode();
}

}  // namespace tl

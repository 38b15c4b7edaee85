#pragma once
// The entry point's work: the arguments of this process (saver_arguments.h),
// then Initialize and ExecuteMode of the one host object.

#include <functional>
#include <string_view>

#include "host/d3d_screensaver.h"
#include "host/saver_arguments.h"

namespace tl {

// The whole of main: help, version and a refused command line are answered
// here (standard output, or a line on standard error and status 1); a run
// calls `run` with what the arguments asked for (the Windows command line the
// host acts on, and whether xscreensaver started it). Returns the process's
// exit status.
int SaverMain(int argc, const char* const* argv, const std::function<int(const SaverStart& start)>& run);

// Initialize, then ExecuteMode; a failure of Initialize is shown in a message
// box and the result is kExitFailure.
int RunScreensaver(CD3DScreensaver& saver, const res::ResourceModule* instance, const SaverStart& start);

}  // namespace tl

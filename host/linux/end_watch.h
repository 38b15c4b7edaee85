#pragma once
// EndWatch: ends the saver when its frame thread cannot. The frame thread
// reads input and signals only between frames, so one frame that lasts a
// minute would keep the saver's windows over the desktop for that minute.
// The watch runs on its own thread with its own X connection and sees what
// ends a run at the same time as the frame thread would:
//   - a key, a left, middle or right button, or the sixth pointer move, when
//     the run ends on input (full screen): raw input events of the X server
//     (XInput 2), which take no selection on the saver's windows from SDL,
//     and, while the frame thread works, where the pointer is every 50 ms
//     (a warped pointer sends no raw motion);
//   - SIGTERM, SIGINT or SIGHUP, in every run (xscreensaver ends its
//     programs with SIGTERM, a closed terminal with SIGHUP): a handler writes
//     to a pipe, and the watch asks the frame thread for its ordinary end
//     (`askToEnd`, as SDL's own handler would for the first two);
//   - the end of a preview's parent window.
// Between frames the frame thread ends the run itself, exactly as without the
// watch. Once an end has waited EndDeadline::kPatience while the frame thread
// has been inside one piece of work (EndWatch::Work) for as long, the watch
// unmaps the saver's windows on its own connection, removes the process's
// temporary folder (show/private_folder.h) and ends the process with the
// status the ordinary end gives (0). The watch never touches the GPU.
//
// One watch per process: it owns the SIGTERM, SIGINT and SIGHUP handlers
// while it lives and gives the previous ones back when it goes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "host/end_deadline.h"
#include "platform/base/expected.h"

namespace tl {

struct EndWatchSetup {
  bool endOnInput = false;             // keys, buttons and pointer moves end the run
  std::uint64_t parentWindow = 0;      // a preview's parent: its end ends the run (0: none)
  std::vector<std::uint64_t> windows;  // the saver's X windows, unmapped before the process ends
  EndDeadline::Clock::duration patience = EndDeadline::kPatience;
};

class EndWatch {
  struct State;
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Starts watching: an error when the watch cannot be set up (the run then
  // goes on without it). `askToEnd` runs on the watch's thread for every
  // termination signal and must be safe there.
  static Expected<std::unique_ptr<EndWatch>> Start(EndWatchSetup setup, std::function<void()> askToEnd);
  EndWatch(Passkey, std::unique_ptr<State> state);  // for Start
  ~EndWatch();
  EndWatch(const EndWatch&) = delete;
  EndWatch& operator=(const EndWatch&) = delete;

  // A piece of the frame thread's work during which it reads no events. A
  // null watch marks nothing.
  class Work {
   public:
    explicit Work(EndWatch* watch);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

   private:
    EndWatch* watch_;
  };

  // The pointer's moves count from 0 again, as the frame thread's do; before
  // the first call no move counts (the devices are still coming up).
  void ForgetPointerMoves();

 private:
  void Run();
  std::unique_ptr<State> state_;
  std::thread thread_;  // last: it starts once the state is complete
};

}  // namespace tl

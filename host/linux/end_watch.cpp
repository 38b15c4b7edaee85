#include "host/linux/end_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "host/pointer_moves.h"
#include "show/private_folder.h"

// Xlib's macros (None, Bool, Status) last, after every header of ours.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tl {
namespace {

using Clock = EndDeadline::Clock;

// What the ordinary end of a run returns, for whichever cause.
constexpr int kExitStatus = 0;
// How often the watch looks at the frame thread (and, while it works, at the
// pointer) when an end waits or input may end the run.
constexpr int kTickMilliseconds = 50;
constexpr unsigned char kStop = 's';
constexpr unsigned char kForget = 'f';

// The pipe the signal handler writes to: made once and never closed, so a
// handler running while a watch goes never writes into a reused descriptor.
std::atomic<int> signalWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

int SignalReadEnd() {
  static const int readEnd = [] {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    signalWriteEnd.store(ends[1]);
    return ends[0];
  }();
  return readEnd;
}

Bool IsRawMotion(Display*, XEvent* event, XPointer opcode) {
  return event->type == GenericEvent && event->xcookie.extension == *reinterpret_cast<const int*>(opcode) &&
                 event->xcookie.evtype == XI_RawMotion
             ? True
             : False;
}

void OnEndSignal(int number) {
  const int saved = errno;
  const int end = signalWriteEnd.load(std::memory_order_relaxed);
  const auto byte = static_cast<unsigned char>(number);
  if (end >= 0 && write(end, &byte, 1) < 0) {
    // A full pipe already holds enough signals.
  }
  errno = saved;
}

void Drain(int descriptor) {
  unsigned char bytes[64];
  while (read(descriptor, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

struct EndWatch::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    for (const int end : wake) {
      if (end >= 0) close(end);
    }
    if (x != nullptr) XCloseDisplay(x);
  }

  EndWatchSetup setup;
  std::function<void()> askToEnd;
  EndDeadline deadline;
  Display* x = nullptr;    // the watch's own connection; null without a display
  int inputOpcode = -1;    // XInput's major opcode once raw input is selected
  int wake[2] = {-1, -1};  // the frame thread's notes to the watch: kStop, kForget
  bool handlersInstalled = false;
  struct sigaction previousTerm {};
  struct sigaction previousInt {};
  struct sigaction previousHup {};
  // Written by the frame thread.
  std::atomic<Clock::rep> workSince{0};  // 0: between pieces of work
  std::atomic<bool> forgetRequested{false};
  // The watch thread's own.
  PointerMoves moves;
  bool movesCount = false;  // from the first ForgetPointerMoves on

  std::optional<Clock::time_point> WorkSince() const {
    const Clock::rep since = workSince.load();
    if (since == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(since));
  }

  void SelectRawInput() {
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(x, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(x, &major, &minor) != Success) {
      std::fprintf(stderr, "tessaloom: the display has no XInput 2: input during a long frame waits for it\n");
      return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
    inputOpcode = opcode;
  }

  // Where the pointer is now, in root coordinates.
  std::optional<std::pair<int, int>> Pointer() const {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons)) {
      return std::nullopt;
    }
    return std::pair{rootX, rootY};
  }

  // Whether the pointer now lies elsewhere, as a move that ends the run.
  bool PointerMoved() {
    if (!movesCount || x == nullptr) return false;
    const auto place = Pointer();
    return place && moves.Report(place->first, place->second);
  }

  // Moves made before now do not count: the raw motion the server has sent
  // is dropped, and where the pointer is now is no move.
  void Forget() {
    if (x != nullptr) {
      XSync(x, False);
      XEvent event;
      while (XCheckIfEvent(x, &event, IsRawMotion, reinterpret_cast<XPointer>(&inputOpcode))) {
      }
      if (const auto place = Pointer()) moves.Report(place->first, place->second);
    }
    moves.Forget();
    movesCount = true;
  }

  // Whether `event` ends the run.
  bool Ends(XEvent& event) {
    if (event.type == DestroyNotify) {
      return setup.parentWindow != 0 && event.xdestroywindow.window == static_cast<Window>(setup.parentWindow);
    }
    if (event.type != GenericEvent || event.xcookie.extension != inputOpcode || !XGetEventData(x, &event.xcookie)) {
      return false;
    }
    bool ends = false;
    switch (event.xcookie.evtype) {
      case XI_RawKeyPress:
        ends = true;
        break;
      case XI_RawButtonPress: {
        const int button = static_cast<const XIRawEvent*>(event.xcookie.data)->detail;
        ends = button >= 1 && button <= 3;  // left, middle, right; not the wheel
        break;
      }
      case XI_RawMotion:
        ends = PointerMoved();
        break;
      default:
        break;
    }
    XFreeEventData(x, &event.xcookie);
    return ends;
  }

  [[noreturn]] void EndNow(Clock::time_point now) {
    const std::optional<Clock::time_point> since = WorkSince();
    const double seconds = since ? std::chrono::duration<double>(now - *since).count() : 0.0;
    std::fprintf(stderr, "tessaloom: asked to end while one frame has run for %.1f s: ending now\n", seconds);
    if (x != nullptr) {
      // The server would take the windows away with the process; unmapped
      // first, the desktop is back even before the process is gone.
      for (const std::uint64_t window : setup.windows) XUnmapWindow(x, static_cast<Window>(window));
      XSync(x, False);
    }
    // The ordinary end removes the process's temporary folder on its way out; this end skips that way.
    RemoveProcessTemporaryFolder();
    _exit(kExitStatus);
  }
};

Expected<std::unique_ptr<EndWatch>> EndWatch::Start(EndWatchSetup setup, std::function<void()> askToEnd) {
  auto state = std::make_unique<State>();
  if (SignalReadEnd() < 0 || pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Error{std::string("no pipe for the end watch: ") + std::strerror(errno)};
  }
  state->setup = std::move(setup);
  state->askToEnd = std::move(askToEnd);
  state->deadline = EndDeadline(state->setup.patience);
  return std::make_unique<EndWatch>(Passkey{}, std::move(state));
}

EndWatch::EndWatch(Passkey, std::unique_ptr<State> state) : state_(std::move(state)) {
  State& s = *state_;
  s.x = XOpenDisplay(nullptr);
  if (s.x == nullptr) {
    std::fprintf(stderr, "tessaloom: the end watch has no display: only signals end a long frame\n");
  } else {
    if (s.setup.endOnInput) s.SelectRawInput();
    if (s.setup.parentWindow != 0) XSelectInput(s.x, static_cast<Window>(s.setup.parentWindow), StructureNotifyMask);
    XFlush(s.x);
  }
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  s.handlersInstalled = sigaction(SIGTERM, &action, &s.previousTerm) == 0 &&
                        sigaction(SIGINT, &action, &s.previousInt) == 0 &&
                        sigaction(SIGHUP, &action, &s.previousHup) == 0;
  thread_ = std::thread(&EndWatch::Run, this);
}

EndWatch::~EndWatch() {
  State& s = *state_;
  while (write(s.wake[1], &kStop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  if (s.handlersInstalled) {
    sigaction(SIGTERM, &s.previousTerm, nullptr);
    sigaction(SIGINT, &s.previousInt, nullptr);
    sigaction(SIGHUP, &s.previousHup, nullptr);
  }
}

EndWatch::Work::Work(EndWatch* watch) : watch_(watch) {
  if (watch_ != nullptr) watch_->state_->workSince.store(Clock::now().time_since_epoch().count());
}

EndWatch::Work::~Work() {
  if (watch_ != nullptr) watch_->state_->workSince.store(0);
}

void EndWatch::ForgetPointerMoves() {
  State& s = *state_;
  s.forgetRequested.store(true);
  if (write(s.wake[1], &kForget, 1) < 0) {
    // A full pipe already wakes the watch.
  }
}

void EndWatch::Run() {
  State& s = *state_;
  for (;;) {
    if (s.forgetRequested.exchange(false)) s.Forget();
    while (s.x != nullptr && XPending(s.x) > 0) {
      XEvent event;
      XNextEvent(s.x, &event);
      if (s.Ends(event)) s.deadline.Ask(Clock::now());
    }
    if (s.x != nullptr) XFlush(s.x);
    // A warped pointer sends no raw motion: while the frame thread works,
    // where the pointer is counts too.
    if (s.setup.endOnInput && s.WorkSince() && s.PointerMoved()) s.deadline.Ask(Clock::now());
    const Clock::time_point now = Clock::now();
    if (s.deadline.Expired(now, s.WorkSince())) s.EndNow(now);

    pollfd descriptors[3] = {
        {s.wake[0], POLLIN, 0}, {SignalReadEnd(), POLLIN, 0}, {s.x != nullptr ? ConnectionNumber(s.x) : -1, POLLIN, 0}};
    const bool ticking = s.deadline.Asked() || s.setup.endOnInput;
    if (poll(descriptors, 3, ticking ? kTickMilliseconds : -1) < 0 && errno != EINTR) return;
    if ((descriptors[0].revents & POLLIN) != 0) {
      unsigned char note = 0;
      while (read(s.wake[0], &note, 1) == 1) {
        if (note == kStop) return;
      }
    }
    if ((descriptors[1].revents & POLLIN) != 0) {
      Drain(descriptors[1].fd);
      s.deadline.Ask(Clock::now());
      s.askToEnd();
    }
  }
}

}  // namespace tl

// The saver on a virtual display (run under xvfb-run with -noreset, so that
// monitors defined with xrandr stay): windows, pictures, input and ending
// (also during a frame that lasts a minute), the error box, lost devices. The saver runs as a separate process (the
// probe, which logs what the host does); the test watches and steers it
// through X.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/app_settings.h"
#include "host/screen_settings.h"
#include "platform/image/image_decode.h"
#include "platform/image/png_encode.h"
#include "platform/settings/settings_store.h"

#include <gio/gio.h>

// Xlib last: its macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 30s;  // generous: the sanitizers and the software rasterizer are slow

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, top row first
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

void SavePicture(const Picture& picture, const fs::path& path) {
  DecodedImage image;
  image.width = static_cast<std::uint32_t>(picture.width);
  image.height = static_cast<std::uint32_t>(picture.height);
  image.pitch = image.width * 4;
  ImageFrame frame;
  for (const std::uint32_t pixel : picture.pixels) {
    frame.pixels.push_back(static_cast<std::uint8_t>(pixel));
    frame.pixels.push_back(static_cast<std::uint8_t>(pixel >> 8));
    frame.pixels.push_back(static_cast<std::uint8_t>(pixel >> 16));
    frame.pixels.push_back(0xFF);
  }
  image.frames.push_back(std::move(frame));
  SavePng(image, path);
}

// A process of the saver under test; with `output`, its standard output and
// standard error go to the files output.stdout and output.stderr.
class SaverProcess {
 public:
  SaverProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
               const fs::path& output = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!output.empty()) {
        const int out = open((output.string() + ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((output.string() + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
      }
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~SaverProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status once the process has ended, within `patience`.
  std::optional<int> WaitExit(std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(20ms);
    }
    return status_;
  }
  bool Running() { return !WaitExit(0ms).has_value(); }
  void Signal(int number) const { kill(pid_, number); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

int RunProgram(const std::vector<std::string>& arguments) {
  SaverProcess process(arguments, {});
  return process.WaitExit(kPatience).value_or(-1);
}

class SaverDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display (run under xvfb-run)";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = fs::path(TL_SAVER_TEST_OUTPUT) / name;
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config");
    log_ = folder_ / "probe.log";
  }
  void TearDown() override {
    for (const std::string& monitor : monitorsDefined_) RunProgram({"/usr/bin/xrandr", "--delmonitor", monitor});
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Two monitors side by side, 640 × 480 each; the first takes the screen's output.
  void DefineTwoMonitors() {
    ASSERT_EQ(RunProgram({"/usr/bin/xrandr", "--setmonitor", "Left", "640/170x480/127+0+0", "screen"}), 0);
    monitorsDefined_.push_back("Left");
    ASSERT_EQ(RunProgram({"/usr/bin/xrandr", "--setmonitor", "Right", "640/170x480/127+640+0", "none"}), 0);
    monitorsDefined_.push_back("Right");
  }

  std::unique_ptr<SaverProcess> Start(const std::vector<std::string>& switches, const std::string& scenario = {},
                                      const std::string& program = TL_SAVER_PROBE,
                                      const std::map<std::string, std::string>& environment = {},
                                      const fs::path& output = {}) {
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    std::map<std::string, std::string> all = {
        {"TL_PROBE", scenario},
        {"TL_PROBE_LOG", log_.string()},
        {"TL_PROBE_DIR", folder_.string()},
        {"XDG_CONFIG_HOME", (folder_ / "config").string()},
        {"NO_AT_BRIDGE", "1"},
        {"GSETTINGS_BACKEND", "memory"},
    };
    for (const auto& [name, value] : environment) all[name] = value;
    return std::make_unique<SaverProcess>(arguments, all, output);
  }

  // The whole of a file the saver wrote (its standard output or error).
  static std::string FileText(const fs::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  std::vector<std::string> LogLines() const {
    std::ifstream file(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  // The first log line that starts with `prefix`, waiting for it.
  std::optional<std::string> WaitForLog(const std::string& prefix, std::chrono::milliseconds patience = kPatience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    do {
      for (const std::string& line : LogLines()) {
        if (line.rfind(prefix, 0) == 0) return line;
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }

  Picture Screenshot(int x, int y, int width, int height) {
    XSync(display_, False);
    Picture picture{width, height, {}};
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const unsigned long p = XGetPixel(image, column, row);
        picture.pixels.push_back(0xFF000000u | Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
                                 Channel(p, image->blue_mask));
      }
    }
    XDestroyImage(image);
    return picture;
  }

  Picture ReadBack(int unit) const {
    std::ifstream file(folder_ / ("unit-" + std::to_string(unit) + ".argb"), std::ios::binary);
    std::int32_t size[2] = {};
    file.read(reinterpret_cast<char*>(size), sizeof size);
    Picture picture{size[0], size[1], std::vector<std::uint32_t>(static_cast<std::size_t>(size[0] * size[1]))};
    file.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size() * 4));
    return picture;
  }

  // The top-level windows called `title`, with their rectangles.
  std::vector<std::pair<Window, XWindowAttributes>> WindowsNamed(const std::string& title) {
    std::vector<std::pair<Window, XWindowAttributes>> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return found;
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
        if (title == name && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found.emplace_back(children[i], attributes);
        }
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  void WaitForWindows(const std::string& title, std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (WindowsNamed(title).size() < count && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
  }

  // What a user's click on the close button sends.
  void AskToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  // The width of the first picture of the window's icon, 0 without one.
  long IconWidth(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display_, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
      return 0;
    }
    const long width = count >= 2 ? reinterpret_cast<long*>(data)[0] : 0;
    XFree(data);
    return width;
  }

  // The probe's still project drawn by the headless renderer at width × height.
  Picture RenderedStill(int width, int height) const {
    const fs::path out = folder_ / ("rendered-" + std::to_string(width) + "x" + std::to_string(height));
    const int status =
        RunProgram({TL_RENDER_TOOL, TL_STILL_PROJECT, "--saver", TL_SAVER_PROBE, "--size",
                    std::to_string(width) + "x" + std::to_string(height), "--at", "1", "-o", out.string()});
    Picture picture;
    if (status != 0) return picture;
    std::ifstream file(out / "frame-00001.000s.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    auto decoded = DecodeImage(bytes);
    if (!decoded) return picture;
    picture.width = static_cast<int>(decoded->width);
    picture.height = static_cast<int>(decoded->height);
    for (std::uint32_t y = 0; y < decoded->height; ++y)
      for (std::uint32_t x = 0; x < decoded->width; ++x) picture.pixels.push_back(decoded->ArgbAt(x, y) | 0xFF000000u);
    return picture;
  }

  static int Xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(all);
  }
  // `moves` moves of the pointer along y = 100 from x = firstX, spaced: while a
  // frame lasts, the end watch looks at a warped pointer (xdotool's) every 50 ms.
  static void MovePointer(int moves, int firstX) {
    for (int move = 0; move < moves; ++move) {
      Xdotool({"mousemove", std::to_string(firstX + 10 * move), "100"});
      std::this_thread::sleep_for(150ms);
    }
  }

  // The number of pixels of `shot` inside `rect` that equal `colour`.
  static int Count(const Picture& shot, int left, int top, int right, int bottom, std::uint32_t colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += shot.At(x, y) == colour ? 1 : 0;
    return count;
  }

  Display* display_ = nullptr;
  fs::path folder_;
  fs::path log_;
  std::vector<std::string> monitorsDefined_;
};

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kTestBackground = 0xFF102040;

TEST_F(SaverDisplayTest, TestModeDrawsIntoA600By400WindowIgnoresKeysAndEndsWhenClosed) {
  auto saver = Start({"/t"});
  ASSERT_TRUE(WaitForLog("readback 0")) << "no frame was drawn";
  const auto windows = WindowsNamed("Tessaloom");
  ASSERT_EQ(windows.size(), 1u);
  const XWindowAttributes& window = windows[0].second;
  EXPECT_EQ(window.x, 50);
  EXPECT_EQ(window.y, 50);
  EXPECT_EQ(window.width, 600);
  EXPECT_EQ(window.height, 400);
  EXPECT_EQ(IconWidth(windows[0].first), 64) << "the window has not the saver's icon";

  const Picture backBuffer = ReadBack(0);
  ASSERT_EQ(backBuffer.width, 600);
  ASSERT_EQ(backBuffer.height, 400);
  const Picture shot = Screenshot(50, 50, 600, 400);
  SavePicture(shot, folder_ / "test-mode.png");
  EXPECT_EQ(shot.pixels, backBuffer.pixels) << "the screen differs from what the device drew";
  EXPECT_EQ(shot.At(5, 5), kTestBackground);
  EXPECT_NE(shot.At(300, 200), kTestBackground);  // the test square

  // Keys, buttons and moves do not end a test window.
  Xdotool({"mousemove", "300", "250"});
  for (int i = 0; i < 8; ++i) Xdotool({"mousemove_relative", "--", std::to_string(5 + i), "3"});
  Xdotool({"key", "a"});
  Xdotool({"click", "1"});
  ASSERT_TRUE(WaitForLog("key"));
  EXPECT_TRUE(saver->Running());

  AskToClose(windows[0].first);
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
}

TEST_F(SaverDisplayTest, TwoMonitorsGetTwoWindowsAtTheirRectanglesEachDrawn) {
  DefineTwoMonitors();
  auto saver = Start({"/s"});
  ASSERT_TRUE(WaitForLog("readback 1")) << "the second unit drew nothing";
  EXPECT_TRUE(WaitForLog("devices 2"));
  EXPECT_TRUE(WaitForLog("unit 0 monitor 0 rect 0 0 640 480"));
  EXPECT_TRUE(WaitForLog("unit 1 monitor 1 rect 640 0 1280 480"));
  auto windows = WindowsNamed("Tessaloom");
  ASSERT_EQ(windows.size(), 2u);
  std::sort(windows.begin(), windows.end(), [](auto& a, auto& b) { return a.second.x < b.second.x; });
  for (int i = 0; i < 2; ++i) {
    const XWindowAttributes& window = windows[static_cast<std::size_t>(i)].second;
    EXPECT_EQ(window.x, 640 * i);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    EXPECT_TRUE(window.override_redirect) << "a saver window is not left to the window manager";
    const Picture shot = Screenshot(640 * i, 0, 640, 480);
    SavePicture(shot, folder_ / ("monitor-" + std::to_string(i) + ".png"));
    EXPECT_EQ(shot.pixels, ReadBack(i).pixels) << "monitor " << i;
    // Each screen plays its own copy of the project as the headless renderer does.
    EXPECT_EQ(shot.pixels, RenderedStill(640, 480).pixels) << "monitor " << i;
  }
  Xdotool({"key", "space"});
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
}

TEST_F(SaverDisplayTest, LeaveBlackKeepsTheSecondMonitorBlack) {
  DefineTwoMonitors();
  {
    SettingsStore store(folder_ / "config" / "tessaloom" / "settings.reg");
    SettingsKey key = CreateSettingsKey(store);
    std::optional<SettingsKey> screen = key.CreateSubkey(ScreenSubkeyName(1));
    ASSERT_TRUE(screen);
    screen->SetDword(kLeaveBlackName, 1);
    ASSERT_TRUE(store.Save().ok());
  }
  auto saver = Start({"/s"});
  ASSERT_TRUE(WaitForLog("readback 0"));
  EXPECT_TRUE(WaitForLog("devices 1"));
  const Picture left = Screenshot(0, 0, 640, 480);
  const Picture right = Screenshot(640, 0, 640, 480);
  EXPECT_EQ(left.pixels, ReadBack(0).pixels);
  EXPECT_EQ(Count(right, 0, 0, 640, 480, kBlack), 640 * 480) << "the monitor left black shows something";
  Xdotool({"key", "Escape"});
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
}

TEST_F(SaverDisplayTest, FiveMouseMovesDoNotEndTheSaverTheSixthDoes) {
  auto saver = Start({"/s"});
  ASSERT_TRUE(WaitForLog("readback 0"));
  for (int move = 1; move <= 5; ++move) {
    Xdotool({"mousemove", std::to_string(100 + 10 * move), "200"});
    ASSERT_TRUE(WaitForLog("moves " + std::to_string(move))) << "move " << move;
  }
  // The same position again is no move.
  Xdotool({"mousemove", "150", "200"});
  EXPECT_TRUE(saver->Running());
  Xdotool({"mousemove", "300", "300"});
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
  EXPECT_TRUE(WaitForLog("moves 6"));
}

TEST_F(SaverDisplayTest, AKeyEndsTheSaver) {
  auto saver = Start({"/s"});
  ASSERT_TRUE(WaitForLog("readback 0"));
  Xdotool({"key", "a"});
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
}

TEST_F(SaverDisplayTest, PreviewDrawsInsideAForeignWindowAfterSettlingAndEndsWithIt) {
  const Window parent = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 60, 320, 240, 0, 0, 0xFF00FF);
  XMapWindow(display_, parent);
  XSync(display_, False);
  auto saver = Start({"/p", std::to_string(parent)});
  const std::optional<std::string> devices = WaitForLog("devices 1 after ");
  ASSERT_TRUE(devices);
  EXPECT_GE(std::stoi(devices->substr(std::string("devices 1 after ").size())), 450) << *devices;
  ASSERT_TRUE(WaitForLog("readback 0"));
  const Picture backBuffer = ReadBack(0);
  ASSERT_EQ(backBuffer.width, 320);
  ASSERT_EQ(backBuffer.height, 240);
  const Picture shot = Screenshot(100, 60, 320, 240);
  SavePicture(shot, folder_ / "preview.png");
  EXPECT_EQ(shot.pixels, backBuffer.pixels);
  // The preview keeps covering its parent when the parent grows.
  XResizeWindow(display_, parent, 400, 300);
  XSync(display_, False);
  const auto end = std::chrono::steady_clock::now() + kPatience;
  int childWidth = 0, childHeight = 0;
  while (std::chrono::steady_clock::now() < end && (childWidth != 400 || childHeight != 300)) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, parent, &root, &up, &children, &count) != 0 && count == 1) {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display_, children[0], &attributes);
      childWidth = attributes.width;
      childHeight = attributes.height;
    }
    if (children != nullptr) XFree(children);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(childWidth, 400);
  EXPECT_EQ(childHeight, 300);

  // Input does not end a preview.
  Xdotool({"mousemove", "200", "150"});
  Xdotool({"mousemove", "210", "160"});
  Xdotool({"key", "a"});
  EXPECT_TRUE(saver->Running());

  XDestroyWindow(display_, parent);
  XSync(display_, False);
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
}

TEST_F(SaverDisplayTest, NoUsableDeviceShowsTheBouncingBoxOnEveryMonitor) {
  DefineTwoMonitors();
  auto saver = Start({"/s"}, "no-device");
  ASSERT_TRUE(WaitForLog("error-box 1"));
  const std::optional<std::string> first = WaitForLog("error-box 0");
  ASSERT_TRUE(first);
  EXPECT_NE(first->find("text Could not find any compatible OpenGL devices."), std::string::npos) << *first;
  std::this_thread::sleep_for(300ms);  // let both boxes move a little
  const Picture shot = Screenshot(0, 0, 1280, 480);
  SavePicture(shot, folder_ / "error-box.png");
  // Each monitor: one 300 × 150 box of the window colour within it, black around.
  for (int monitor = 0; monitor < 2; ++monitor) {
    const int left = 640 * monitor;
    const int white = Count(shot, left, 0, left + 640, 480, kWhite);
    const int black = Count(shot, left, 0, left + 640, 480, kBlack);
    EXPECT_GT(white, 298 * 148 / 2) << "monitor " << monitor;
    EXPECT_LT(white, 300 * 150) << "monitor " << monitor;
    EXPECT_GE(black + 300 * 150, 640 * 480) << "monitor " << monitor;
  }
  Xdotool({"key", "a"});
  EXPECT_EQ(saver->WaitExit(kPatience), 1) << "a run that could not start ends with status 1";
}

TEST_F(SaverDisplayTest, NoUsableDeviceInAPreviewFillsItWithTheMessage) {
  const Window parent = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 60, 240, 180, 0, 0, 0xFF00FF);
  XMapWindow(display_, parent);
  XSync(display_, False);
  auto saver = Start({"/p", std::to_string(parent)}, "no-device");
  ASSERT_TRUE(WaitForLog("error-box 0 0 0 240 180 text Could not find any compatible OpenGL devices."));
  std::this_thread::sleep_for(200ms);
  const Picture shot = Screenshot(100, 60, 240, 180);
  SavePicture(shot, folder_ / "preview-error.png");
  EXPECT_EQ(shot.At(0, 0), kBlack);  // the frame
  EXPECT_EQ(shot.At(5, 5), kWhite);
  const int white = Count(shot, 0, 0, 240, 180, kWhite);
  EXPECT_GT(white, 240 * 180 * 3 / 4);
  EXPECT_LT(white, 240 * 180 - 200) << "no text in the box";
  XDestroyWindow(display_, parent);
  XSync(display_, False);
  EXPECT_EQ(saver->WaitExit(kPatience), 1);
}

// Frame n's line lists the presents of every unit before frame n.
std::vector<std::vector<int>> PresentsByFrame(const std::vector<std::string>& lines) {
  std::vector<std::vector<int>> frames;
  for (const std::string& line : lines) {
    if (line.rfind("frame ", 0) != 0) continue;
    std::istringstream words(line);
    std::string word;
    int frame = 0;
    words >> word >> frame >> word;
    std::vector<int> presents;
    for (int count = 0; words >> count;) presents.push_back(count);
    if (static_cast<std::size_t>(frame) != frames.size() + 1) break;
    frames.push_back(presents);
  }
  return frames;
}

TEST_F(SaverDisplayTest, ALostDeviceStopsDrawingAndPresentingOnBothScreensUntilReset) {
  DefineTwoMonitors();
  auto saver = Start({"/s"}, "lose-device");
  ASSERT_TRUE(WaitForLog("frame 20 "));
  Xdotool({"key", "a"});
  EXPECT_EQ(saver->WaitExit(kPatience), 0);

  const std::vector<std::string> lines = LogLines();
  const std::vector<std::vector<int>> frames = PresentsByFrame(lines);
  ASSERT_GE(frames.size(), 20u);
  // Lost in frames 5 to 14: nothing presented on either screen from frame 5 on.
  for (std::size_t frame = 5; frame <= 15; ++frame) EXPECT_EQ(frames[frame - 1], frames[4]) << "frame " << frame;
  // Reset in frame 15 and presenting again on both.
  EXPECT_GT(frames[16][0], frames[14][0]);
  EXPECT_GT(frames[16][1], frames[14][1]);
  // The lost unit drew nothing while lost; its resources came back once.
  int restoresOfUnit1 = 0;
  for (const std::string& line : lines) {
    for (int frame = 5; frame <= 14; ++frame) EXPECT_NE(line, "render 1 frame " + std::to_string(frame));
    restoresOfUnit1 += line == "restore 1" ? 1 : 0;
  }
  EXPECT_EQ(restoresOfUnit1, 2);
}

TEST_F(SaverDisplayTest, AFailedResetDrawsNothingMoreAndSaysSo) {
  DefineTwoMonitors();
  auto saver = Start({"/s"}, "reset-fails");
  const std::optional<std::string> box = WaitForLog("error-box 0");
  ASSERT_TRUE(box);
  EXPECT_NE(box->find("text Could not reset the OpenGL device."), std::string::npos) << *box;
  Xdotool({"key", "a"});
  EXPECT_EQ(saver->WaitExit(kPatience), 1) << "a run that stopped on its error ends with status 1";
  for (const std::string& line : LogLines()) {
    EXPECT_NE(line, "render 0 frame 5");
    EXPECT_NE(line, "render 1 frame 5");
  }
  EXPECT_TRUE(WaitForLog("restore-fails 0"));
}

TEST_F(SaverDisplayTest, ConfigurationErrorIsShownOnceThenTheProgramEnds) {
  auto saver = Start({"/c"}, "no-device");
  WaitForWindows("Tessaloom", 1);
  const auto boxes = WindowsNamed("Tessaloom");
  ASSERT_EQ(boxes.size(), 1u) << "no message box";
  AskToClose(boxes[0].first);
  EXPECT_EQ(saver->WaitExit(kPatience), 1) << "the message came back after it was closed";
}

TEST_F(SaverDisplayTest, WithoutOpenGlTheMessageShowsAndTheSaverEndsWithFailure) {
  std::vector<std::string> arguments = {TL_SAVER_PROBE, "/s"};
  SaverProcess saver(arguments, {{"TL_PROBE_LOG", log_.string()},
                                 {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                 {"NO_AT_BRIDGE", "1"},
                                 {"GSETTINGS_BACKEND", "memory"},
                                 {"LIBGL_DRIVERS_PATH", (folder_ / "no-drivers").string()}});
  EXPECT_TRUE(WaitForLog(
      "error-text OpenGL 3.3 could not be initialized.  Please install the latest version of the graphics driver."));
  WaitForWindows("Tessaloom", 1);
  const auto windows = WindowsNamed("Tessaloom");
  ASSERT_EQ(windows.size(), 1u);
  if (windows[0].second.override_redirect) {
    // GLX without a driver still offers the window its visual: the saver's
    // window opened, the message bounces in it, and input ends the run.
    Xdotool({"key", "space"});
  } else {
    // Where no window could open, the message has a box of its own.
    AskToClose(windows[0].first);
  }
  EXPECT_EQ(saver.WaitExit(kPatience), 1);
}

TEST_F(SaverDisplayTest, SilentAndNoticeModesOpenNothingAndEnd) {
  for (const char* mode : {"/r", "/n", "/a"}) {
    auto saver = Start({mode});
    EXPECT_EQ(saver->WaitExit(kPatience), 0) << mode;
    EXPECT_TRUE(WindowsNamed("Tessaloom").empty()) << mode;
  }
}

// Help, version and every command line the saver refuses are answered at
// once, with their exit status and their words on the stream they belong on:
// none of them may start the saver (which would cover the screen and take
// the keyboard until someone pressed a key).
TEST_F(SaverDisplayTest, ACommandLineAnsweredAtOnceEndsWithItsStatusAndSaysWhy) {
  // A window number that is no window: one that existed and was destroyed.
  const Window gone = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display_, gone);
  XSync(display_, False);
  std::ostringstream goneHex;
  goneHex << "0x" << std::hex << gone;
  struct Case {
    std::vector<std::string> switches;
    std::map<std::string, std::string> environment;
    int status;
    std::string out;  // how standard output begins ("": it is empty)
    std::string err;  // a part of standard error ("": it is empty)
  };
  const Case cases[] = {
      {{"--help"}, {}, 0, "Usage: tessaloom-saver [SWITCH]", ""},
      {{"--version"}, {}, 0, "tessaloom-saver ", ""},
      {{"--hepl"}, {}, 1, "", "tessaloom-saver: unknown option \"--hepl\""},
      {{"--root"}, {}, 1, "", "-root draws in the window xscreensaver names"},
      {{"-window-id", "twelve"}, {}, 1, "", "-window-id needs a window number"},
      {{"/p"}, {}, 1, "", "/p needs the number of the window to draw in"},
      {{"/p", goneHex.str()}, {}, 1, "", "there is no window " + std::to_string(gone)},
      {{"--root"}, {{"XSCREENSAVER_WINDOW", goneHex.str()}}, 1, "", "there is no window"},
      {{"/p", "42"}, {{"DISPLAY", "unix:9999"}}, 1, "", "no X display to draw the preview on"},
      {{"/s"}, {{"DISPLAY", "unix:9999"}}, 1, "", "no display"},
      {{"/r"}, {}, 0, "", ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.switches) shown += word + " ";
    SCOPED_TRACE(shown);
    const fs::path output = folder_ / ("case-" + std::to_string(index++));
    auto saver = Start(c.switches, {}, TL_SAVER_PROBE, c.environment, output);
    EXPECT_EQ(saver->WaitExit(kPatience), c.status);
    const std::string out = FileText(output.string() + ".stdout");
    const std::string err = FileText(output.string() + ".stderr");
    if (c.out.empty()) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
      EXPECT_EQ(out.back(), '\n');
    }
    if (c.err.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
  }
}

TEST_F(SaverDisplayTest, APreviewTakesItsWindowInHexadecimal) {
  const Window parent = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 60, 200, 150, 0, 0, 0xFF00FF);
  XMapWindow(display_, parent);
  XSync(display_, False);
  std::ostringstream hex;
  hex << "0x" << std::hex << parent;
  auto saver = Start({"/p", hex.str()});
  ASSERT_TRUE(WaitForLog("readback 0"));
  const Picture backBuffer = ReadBack(0);
  EXPECT_EQ(backBuffer.width, 200);
  EXPECT_EQ(backBuffer.height, 150);
  XDestroyWindow(display_, parent);
  XSync(display_, False);
  EXPECT_EQ(saver->WaitExit(kPatience), 0);
}

// A copy of the probe whose still project carries embedded music (a short
// WAV file stored under an authoring path), made in `folder`.
fs::path ProbeWithMusic(const fs::path& folder) {
  constexpr std::uint32_t kRate = 8000;
  constexpr std::uint32_t kFrames = kRate / 2;
  std::ofstream wav(folder / "tone.wav", std::ios::binary);
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.put(static_cast<char>(value >> (8 * i)));
  };
  wav << "RIFF";
  put(36 + kFrames * 2, 4);
  wav << "WAVEfmt ";
  put(16, 4);  // PCM, one channel, 16 bits
  put(1, 2);
  put(1, 2);
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  wav << "data";
  put(kFrames * 2, 4);
  for (std::uint32_t i = 0; i < kFrames; ++i) put(i % 40 < 20 ? 0x2000 : 0xE000, 2);
  wav.close();
  std::ofstream(folder / "music.json") << R"({"slides": [{"fadeInSeconds": 0, "showSeconds": 3600, "fadeOutSeconds": 0,
                "scene": {"class": "DS_2D_Light", "camera": {"motion": 0, "zoom": 100, "speed": 50},
                          "pictureLink": {"file": ")"
                                       << (fs::path(TL_STILL_PROJECT).parent_path() / "test-card.png").string()
                                       << R"("}}}],
           "audioFiles": [{"label": "Music", "file": {"file": "tone.wav", "name": "C:\\Music\\tone.wav"}}]})";
  const fs::path probe = folder / "tl_saver_probe_music";
  if (RunProgram({TL_PACK_TOOL, "pack", (folder / "music.json").string(), "-o", (folder / "music.dds").string()}) !=
          0 ||
      RunProgram({TL_PACK_TOOL, "attach", (folder / "music.dds").string(), "-o", probe.string(), "--saver",
                  TL_SAVER_PROBE}) != 0) {
    return {};
  }
  return probe;
}

// The folders in `folder`, with the files each holds.
std::map<std::string, std::vector<std::string>> FoldersIn(const fs::path& folder) {
  std::map<std::string, std::vector<std::string>> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::vector<std::string>& files = found[entry.path().filename().string()];
    if (!entry.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(entry.path())) files.push_back(file.path().filename().string());
  }
  return found;
}

// The embedded music is written once for both screens into one private
// folder, which goes when the run ends: by input, by a termination signal,
// or by the end watch in the middle of a long frame. A run killed outright
// leaves its folder, and the next run removes it.
TEST_F(SaverDisplayTest, TheMusicIsWrittenOnceAndItsFolderGoesWithTheRun) {
  DefineTwoMonitors();
  const fs::path probe = ProbeWithMusic(folder_);
  ASSERT_FALSE(probe.empty()) << "the probe with music could not be made";
  const fs::path temporary = folder_ / "tmp";
  fs::create_directories(temporary);
  const std::map<std::string, std::string> environment = {{"TMPDIR", temporary.string()}, {"SDL_AUDIODRIVER", "dummy"}};
  struct EndCase {
    const char* what;
    const char* scenario;
    std::function<void(SaverProcess&)> end;
    int status;
  };
  const EndCase cases[] = {
      {"a key", "",
       [](SaverProcess&) {
         Xdotool({"key", "a"});
       },
       0},
      {"SIGTERM", "", [](SaverProcess& saver) { saver.Signal(SIGTERM); }, 0},
      {"SIGHUP", "", [](SaverProcess& saver) { saver.Signal(SIGHUP); }, 0},
      {"SIGINT in a minute-long frame", "stall", [](SaverProcess& saver) { saver.Signal(SIGINT); }, 0},
      {"SIGKILL", "", [](SaverProcess& saver) { saver.Signal(SIGKILL); }, 128 + SIGKILL},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(log_);
    auto saver = Start({"/s"}, c.scenario, probe.string(), environment);
    ASSERT_TRUE(WaitForLog(std::string(c.scenario) == "stall" ? "stall" : "frame 5 "));
    const std::optional<std::string> pid = WaitForLog("pid ");
    ASSERT_TRUE(pid);
    const auto folders = FoldersIn(temporary);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->first.rfind("tessaloom-" + pid->substr(4) + "-", 0), 0u) << folders.begin()->first;
    EXPECT_EQ(folders.begin()->second, std::vector<std::string>{"tone.wav"}) << "one file for both screens";
    c.end(*saver);
    EXPECT_EQ(saver->WaitExit(kPatience), c.status);
    if (c.status == 0) {
      EXPECT_TRUE(FoldersIn(temporary).empty());
    }
  }
  // The killed run's folder stays until the next run, which removes it.
  EXPECT_EQ(FoldersIn(temporary).size(), 1u);
  auto next = Start({"/r"}, "", probe.string(), environment);
  EXPECT_EQ(next->WaitExit(kPatience), 0);
  EXPECT_TRUE(FoldersIn(temporary).empty());
}

// Under xscreensaver each monitor has a window of the daemon's and a saver
// process of its own: each takes the settings of the monitor its window lies
// on, and only the first monitor that shows the project plays the sound (the
// music and the sound layers, which need the sound output) and writes the
// music file. The daemon is simulated: two windows
// over the two monitors, a saver started in each with -window-id, and SIGTERM
// to end them.
TEST_F(SaverDisplayTest, UnderXscreensaverEachMonitorsSaverTakesItsSettingsAndOnePlaysTheMusic) {
  DefineTwoMonitors();
  const fs::path probe = ProbeWithMusic(folder_);
  ASSERT_FALSE(probe.empty()) << "the probe with music could not be made";
  struct Case {
    const char* what;
    std::optional<std::size_t> leftBlack;  // the screen set to display nothing
    std::array<bool, 2> draws;
    std::size_t music;
  } const cases[] = {
      {"no screen settings", std::nullopt, {true, true}, 0},
      {"the left monitor displays nothing", 0, {false, true}, 1},
      {"the right monitor displays nothing", 1, {true, false}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "config");
    fs::create_directories(folder_ / "config");
    if (c.leftBlack) {
      SettingsStore store(folder_ / "config" / "tessaloom" / "settings.reg");
      SettingsKey key = CreateSettingsKey(store);
      std::optional<SettingsKey> screen = key.CreateSubkey(ScreenSubkeyName(*c.leftBlack));
      ASSERT_TRUE(screen);
      screen->SetDword(kLeaveBlackName, 1);
      ASSERT_TRUE(store.Save().ok());
    }
    const fs::path temporary = folder_ / "tmp";
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    std::array<Window, 2> windows{};
    std::array<std::unique_ptr<SaverProcess>, 2> savers;
    std::array<fs::path, 2> logs;
    // The daemon's windows: black, one over each monitor.
    for (std::size_t i = 0; i < 2; ++i) {
      windows[i] = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 640 * static_cast<int>(i), 0, 640, 480, 0,
                                       0, 0x000000);
      XMapWindow(display_, windows[i]);
    }
    XSync(display_, False);
    for (std::size_t i = 0; i < 2; ++i) {
      logs[i] = folder_ / ("probe-" + std::to_string(i) + ".log");
      fs::remove(logs[i]);
      log_ = logs[i];
      const fs::path readBacks = folder_ / ("monitor-" + std::to_string(i));
      fs::create_directories(readBacks);
      std::ostringstream hex;
      hex << "0x" << std::hex << windows[i];
      savers[i] =
          Start({"-window-id", hex.str()}, "", probe.string(),
                {{"TMPDIR", temporary.string()}, {"SDL_AUDIODRIVER", "dummy"}, {"TL_PROBE_DIR", readBacks.string()}});
    }
    for (std::size_t i = 0; i < 2; ++i) {
      log_ = logs[i];
      SCOPED_TRACE("monitor " + std::to_string(i));
      ASSERT_TRUE(WaitForLog("frame 5 "));
      EXPECT_TRUE(WaitForLog("xscreensaver 1 monitor " + std::to_string(i) + " music " + (c.music == i ? "1" : "0") +
                             " units " + (c.draws[i] ? "1" : "0")));
      if (c.draws[i]) {
        EXPECT_TRUE(WaitForLog("unit 0 monitor " + std::to_string(i) + " rect " + std::to_string(640 * i) + " 0 " +
                               std::to_string(640 * (i + 1)) + " 480"));
      }
    }
    for (std::size_t i = 0; i < 2; ++i) {
      const Picture shot = Screenshot(640 * static_cast<int>(i), 0, 640, 480);
      SavePicture(shot, folder_ / ("monitor-" + std::to_string(i) + ".png"));
      const int black = Count(shot, 0, 0, 640, 480, kBlack);
      if (c.draws[i]) {
        EXPECT_LT(black, 640 * 480 / 2) << "monitor " << i << " shows nothing";
      } else {
        EXPECT_EQ(black, 640 * 480) << "monitor " << i << ", set to display nothing, shows something";
      }
    }
    // The music's process alone gave its player the show's music, opened
    // the sound output and wrote the music file.
    for (std::size_t i = 0; i < 2; ++i) {
      log_ = logs[i];
      EXPECT_TRUE(WaitForLog(std::string("music files ") + (c.music == i ? "1" : "0"))) << "monitor " << i;
      EXPECT_TRUE(WaitForLog(std::string("sound output ") + (c.music == i ? "open" : "closed"))) << "monitor " << i;
    }
    log_ = logs[c.music];
    const std::optional<std::string> musicPid = WaitForLog("pid ");
    ASSERT_TRUE(musicPid);
    const auto folders = FoldersIn(temporary);
    ASSERT_EQ(folders.size(), 1u) << "only the music's process makes a private folder";
    EXPECT_EQ(folders.begin()->first.rfind("tessaloom-" + musicPid->substr(4) + "-", 0), 0u) << folders.begin()->first;
    EXPECT_EQ(folders.begin()->second, std::vector<std::string>{"tone.wav"});
    for (std::size_t i = 0; i < 2; ++i) {
      savers[i]->Signal(SIGTERM);
      EXPECT_EQ(savers[i]->WaitExit(kPatience), 0) << "monitor " << i;
      XDestroyWindow(display_, windows[i]);
    }
    XSync(display_, False);
  }
}

// The probe's "stall" scenario: frame 8 lasts a minute, and the loop reads no
// input meanwhile. What ends a run must still end it within seconds, and what
// does not must still not. Ending at all is what these check; the bound is
// generous.
constexpr auto kPromptly = 5s;
// Longer than the end watch waits before it ends a run itself.
constexpr auto kBeyondThePatience = 2s;

TEST_F(SaverDisplayTest, DuringAMinuteLongFrameAnInputOrSignalThatEndsTheSaverEndsItWithinSeconds) {
  struct EndCase {
    const char* what;
    std::function<void(SaverProcess&)> act;
  };
  const EndCase cases[] = {
      {"a key",
       [](SaverProcess&) {
         Xdotool({"key", "a"});
       }},
      {"a button",
       [](SaverProcess&) {
         Xdotool({"click", "1"});
       }},
      {"the sixth move", [](SaverProcess&) { MovePointer(6, 400); }},
      {"SIGTERM", [](SaverProcess& saver) { saver.Signal(SIGTERM); }},
      {"SIGINT", [](SaverProcess& saver) { saver.Signal(SIGINT); }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(log_);
    auto saver = Start({"/s"}, "stall");
    ASSERT_TRUE(WaitForLog("stall"));
    c.act(*saver);
    EXPECT_EQ(saver->WaitExit(kPromptly), 0);
    EXPECT_TRUE(WindowsNamed("Tessaloom").empty());
  }
}

TEST_F(SaverDisplayTest, DuringAMinuteLongFrameFiveMovesDoNotEndTheSaverTheSixthDoes) {
  auto saver = Start({"/s"}, "stall");
  ASSERT_TRUE(WaitForLog("stall"));
  MovePointer(5, 600);
  std::this_thread::sleep_for(kBeyondThePatience);
  EXPECT_TRUE(saver->Running());
  MovePointer(1, 700);
  EXPECT_EQ(saver->WaitExit(kPromptly), 0);
}

TEST_F(SaverDisplayTest, DuringAMinuteLongFrameATestWindowIgnoresInputAndEndsOnASignal) {
  auto saver = Start({"/t"}, "stall");
  ASSERT_TRUE(WaitForLog("stall"));
  Xdotool({"mousemove", "300", "250"});
  Xdotool({"key", "a"});
  Xdotool({"click", "1"});
  MovePointer(6, 320);
  std::this_thread::sleep_for(kBeyondThePatience);
  EXPECT_TRUE(saver->Running());
  saver->Signal(SIGTERM);
  EXPECT_EQ(saver->WaitExit(kPromptly), 0);
}

TEST_F(SaverDisplayTest, DuringAMinuteLongFrameAPreviewIgnoresInputAndEndsWithItsParent) {
  const Window parent = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 60, 320, 240, 0, 0, 0xFF00FF);
  XMapWindow(display_, parent);
  XSync(display_, False);
  auto saver = Start({"/p", std::to_string(parent)}, "stall");
  ASSERT_TRUE(WaitForLog("stall"));
  Xdotool({"key", "a"});
  Xdotool({"click", "1"});
  std::this_thread::sleep_for(kBeyondThePatience);
  EXPECT_TRUE(saver->Running());
  XDestroyWindow(display_, parent);
  XSync(display_, False);
  EXPECT_EQ(saver->WaitExit(kPromptly), 0);
}

// The demo whose flower layer asks for 3.4 × 10^9 sprites: playing it, the
// saver still ends promptly on a key and on SIGTERM.
TEST_F(SaverDisplayTest, TheDemoWithAHostileFlowerCountEndsPromptlyOnAKeyOrSigterm) {
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "a key" : "SIGTERM");
    fs::remove(log_);
    auto saver = Start({"/s"}, {}, TL_SAVER_PROBE_FLOWERS);
    ASSERT_TRUE(WaitForLog("frame 12 ")) << "the flowers were not drawn";
    if (byKey) {
      Xdotool({"key", "a"});
    } else {
      saver->Signal(SIGTERM);
    }
    EXPECT_EQ(saver->WaitExit(kPromptly), 0);
  }
}

// A message bus of the test's own that stands in for the system bus.
class PrivateBus {
 public:
  PrivateBus() {
    int output[2];
    if (pipe(output) != 0) return;
    daemon_ = fork();
    if (daemon_ == 0) {
      dup2(output[1], 1);
      close(output[0]);
      execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
      _exit(127);
    }
    close(output[1]);
    char buffer[512] = {};
    std::size_t used = 0;
    while (used < sizeof buffer - 1 && (used == 0 || buffer[used - 1] != '\n')) {
      const ssize_t got = read(output[0], buffer + used, sizeof buffer - 1 - used);
      if (got <= 0) break;
      used += static_cast<std::size_t>(got);
    }
    close(output[0]);
    address_ = std::string(buffer, used);
    while (!address_.empty() && address_.back() == '\n') address_.pop_back();
  }
  ~PrivateBus() {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

  // A connection to the bus, owning `name` when given.
  GDBusConnection* Connect(const char* name) const {
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection != nullptr && name != nullptr) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", name, 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply != nullptr) g_variant_unref(reply);
    }
    return connection;
  }

  static void AnnounceSleep(GDBusConnection* connection) {
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", TRUE), nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  }

 private:
  pid_t daemon_ = -1;
  std::string address_;
};

TEST_F(SaverDisplayTest, TheLoginManagersAnnouncementOfSleepEndsTheSaver) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "no message bus could be started";
  std::vector<std::string> arguments = {TL_SAVER_PROBE, "/s"};
  SaverProcess saver(arguments, {{"TL_PROBE_LOG", log_.string()},
                                 {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                 {"DBUS_SYSTEM_BUS_ADDRESS", bus.Address()}});
  ASSERT_TRUE(WaitForLog("frame 5 "));

  // Another program using the login manager's signal does not count.
  GDBusConnection* impostor = bus.Connect(nullptr);
  ASSERT_NE(impostor, nullptr);
  PrivateBus::AnnounceSleep(impostor);
  const std::size_t lines = LogLines().size();
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (LogLines().size() < lines + 20 && saver.Running() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);  // a few frames later
  }
  EXPECT_TRUE(saver.Running());

  GDBusConnection* login = bus.Connect("org.freedesktop.login1");
  ASSERT_NE(login, nullptr);
  PrivateBus::AnnounceSleep(login);
  EXPECT_EQ(saver.WaitExit(kPatience), 0);
  g_object_unref(login);
  g_object_unref(impostor);
}

}  // namespace
}  // namespace tl

// tessaloom-render: plays a project headless with the saver's own player and
// writes pictures of it, or measures how fast it renders.
//
//   tessaloom-render [PROJECT.dds] [options]
//     PROJECT.dds        a project archive; without it, the project attached
//                        to the saver (--saver, default: tessaloom-saver in
//                        this program's folder)
//     --pictures DIR     the photos of a folder instead of a project, as the
//                        saver's folder mode shows them (Fit unless --position)
//     --seconds N        with --pictures: seconds per picture (default 10)
//     --saver PATH       the saver whose resources (loading image, stock
//                        pictures, attached project) are used
//     --size WxH         output size in pixels (default 1280x720)
//     --position N       picture position: 0 stretch, 1 fit, 2 fill (default 2,
//                        1 with --pictures)
//     --fps N            frames per second of show time (default 30)
//     --at T1,T2,...     write a picture at each of these show times (seconds)
//     --sequence N       write the first N frames as a numbered sequence
//     -o DIR             where pictures go (default: the current folder)
//     --bench N          render N frames and print the time they took (and
//                        how long the project took to load, how long until
//                        the first picture was drawn, the median and longest
//                        frame, the median fade frame, the slowest frames
//                        with their show time and slide, and the peak memory)
//     --frame-times FILE with --bench, every frame's time into FILE
//     --help, --version
//
// The show advances in fixed frames from time 0, as the saver's loop would:
// a first frame shows the loading image, a second loads the project, and
// every later frame advances the show by 1/fps seconds and draws it.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/screen_view.h"
#include "host/scene_player.h"
#include "platform/gpu/device.h"
#include "platform/gpu/headless.h"
#include "platform/gpu/picture_texture.h"
#include "platform/resources/mapped_file.h"
#include "platform/resources/resource_module.h"
#include "platform/resources/resource_type.h"
#include "show/folder_show.h"
#include "show/load_project.h"
#include "show/private_folder.h"
#include "show/slide_show.h"
#include "tools/render/frame_times.h"

namespace tl {
namespace {

// How many of the slowest frames a benchmark lists.
constexpr std::size_t kSlowestListed = 8;

struct Options {
  std::filesystem::path project;
  std::optional<std::filesystem::path> pictures;
  std::optional<std::uint32_t> secondsPerPicture;
  std::filesystem::path saver;
  int width = 1280;
  int height = 720;
  std::optional<std::int32_t> position;
  double fps = 30;
  std::vector<double> times;
  long sequence = 0;
  std::filesystem::path output = ".";
  long bench = 0;
  std::filesystem::path frameTimes;
};

constexpr const char* kUsage =
    "usage: tessaloom-render [PROJECT.dds | --pictures DIR [--seconds N]] [--saver PATH] [--size WxH]\n"
    "                        [--position 0|1|2] [--fps N] [--at T1,T2,...] [--sequence N] [-o DIR]\n"
    "                        [--bench N [--frame-times FILE]]\n";

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "tessaloom-render: " << problem << "\n" << kUsage;
  std::exit(2);
}

[[noreturn]] void Help() {
  std::cout << kUsage
            << "\n"
               "Plays a project headless with the saver's own player and writes pictures of it\n"
               "(PNG), or measures how fast it renders.\n"
               "\n"
               "  PROJECT.dds      a project archive; without it, the project the saver carries\n"
               "  --pictures DIR   the photos of a folder instead, as the saver's folder mode\n"
               "                   shows them\n"
               "  --seconds N      with --pictures: seconds per picture (default 10)\n"
               "  --saver PATH     the saver whose resources (loading image, its own pictures,\n"
               "                   its project) are used; default: tessaloom-saver in this\n"
               "                   program's folder\n"
               "  --size WxH       the pictures' size in pixels (default 1280x720)\n"
               "  --position N     picture position: 0 stretch, 1 fit, 2 fill (default 2; with\n"
               "                   --pictures 1)\n"
               "  --fps N          frames per second of show time (default 30)\n"
               "  --at T1,T2,...   a picture at each of these show times, in seconds\n"
               "  --sequence N     the first N frames as a numbered sequence\n"
               "  -o DIR           where the pictures go (default: the current folder)\n"
               "  --bench N        render N frames and print the time they took\n"
               "  --frame-times FILE  with --bench, one line per frame into FILE: index,\n"
               "                   show time, slide, fade and milliseconds\n"
               "  --help           show this help and end\n"
               "  --version        show the version and end\n"
               "\n"
               "Without --at, --sequence or --bench it writes the picture at time 0.\n"
               "Exit status: 0 done, 1 failed, 2 wrong command line.\n"
            << std::flush;
  std::exit(std::cout ? 0 : 1);
}

// The saver in this program's own folder (as installed); for this program
// where the build made it, the saver the build made in its own folder.
std::filesystem::path DefaultSaver() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside = (error ? std::filesystem::path() : self.parent_path()) / "tessaloom-saver";
  if (!error && !std::filesystem::exists(beside, error) && self == std::filesystem::path(TL_BUILD_RENDER)) {
    return TL_BUILD_SAVER;
  }
  return beside;
}

double ParseNumber(const std::string& text, const std::string& option) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || !std::isfinite(value)) Usage(option + " needs a number, not \"" + text + "\"");
  return value;
}

long ParseCount(const std::string& text, const std::string& option) {
  const double value = ParseNumber(text, option);
  if (value < 1 || value > 1e7 || value != std::floor(value))
    Usage(option + " needs a whole number from 1 to 10000000");
  return static_cast<long>(value);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.saver = DefaultSaver();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") Help();
    if (argument == "--version") {
      std::cout << "tessaloom-render " << TL_VERSION << std::endl;
      std::exit(std::cout ? 0 : 1);
    }
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(argument + " needs a value");
      return argv[++i];
    };
    if (argument == "--saver") {
      options.saver = value();
    } else if (argument == "--pictures") {
      options.pictures = value();
    } else if (argument == "--seconds") {
      const long seconds = ParseCount(value(), argument);
      if (seconds > long{kMaxPictureSeconds}) Usage("--seconds is limited to " + std::to_string(kMaxPictureSeconds));
      options.secondsPerPicture = static_cast<std::uint32_t>(seconds);
    } else if (argument == "--size") {
      const std::string size = value();
      const std::size_t x = size.find('x');
      if (x == std::string::npos) Usage("--size needs WxH, e.g. 1280x720");
      options.width = static_cast<int>(ParseCount(size.substr(0, x), "--size"));
      options.height = static_cast<int>(ParseCount(size.substr(x + 1), "--size"));
      if (options.width > 16384 || options.height > 16384) Usage("--size is limited to 16384x16384");
    } else if (argument == "--position") {
      const double position = ParseNumber(value(), argument);
      if (position != 0 && position != 1 && position != 2) Usage("--position is 0, 1 or 2");
      options.position = static_cast<std::int32_t>(position);
    } else if (argument == "--fps") {
      options.fps = ParseNumber(value(), argument);
      if (options.fps < 1 || options.fps > 1000) Usage("--fps must lie between 1 and 1000");
    } else if (argument == "--at") {
      std::stringstream list(value());
      for (std::string item; std::getline(list, item, ',');) {
        const double time = ParseNumber(item, argument);
        if (time < 0 || time > 86400) Usage("--at times lie between 0 and 86400 seconds");
        options.times.push_back(time);
      }
    } else if (argument == "--sequence") {
      options.sequence = ParseCount(value(), argument);
    } else if (argument == "-o") {
      options.output = value();
    } else if (argument == "--bench") {
      options.bench = ParseCount(value(), argument);
    } else if (argument == "--frame-times") {
      options.frameTimes = value();
    } else if (!argument.empty() && argument[0] == '-') {
      Usage("unknown option " + argument);
    } else if (options.project.empty()) {
      options.project = argument;
    } else {
      Usage("only one project can be rendered at a time");
    }
  }
  if (options.pictures && !options.project.empty()) Usage("a project or --pictures, not both");
  if (options.secondsPerPicture && !options.pictures) Usage("--seconds goes with --pictures");
  if (!options.frameTimes.empty() && options.bench == 0) Usage("--frame-times needs --bench N");
  if (options.times.empty() && options.sequence == 0 && options.bench == 0) options.times.push_back(0);
  return options;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string TimeName(double seconds) {
  char name[64];
  std::snprintf(name, sizeof name, "frame-%09.3fs.png", seconds);
  return name;
}

int Run(const Options& options) {
  // The saver's resources: loading image, stock pictures and (without a
  // project file) the attached project.
  std::unique_ptr<res::ResourceModule> saver;
  if (auto opened = res::ResourceModule::OpenExecutable(options.saver)) {
    saver = std::move(*opened);
  } else if (options.project.empty() && !options.pictures) {
    std::cerr << "tessaloom-render: the saver " << options.saver << " cannot be read: " << opened.error()
              << "\n(without a project file the saver's own project is played: name the saver with --saver PATH,"
                 " or give a project)\n";
    return 1;
  } else {
    std::cerr << "tessaloom-render: the saver " << options.saver << " cannot be read: " << opened.error()
              << "; playing without its loading image and its own pictures (--saver PATH names it)\n";
  }
  // Shared with the store, which keeps its photos as pieces of it. Mapped,
  // not read: a project of many photos is gigabytes, of which a show only
  // ever needs the slides in play.
  std::shared_ptr<const res::MappedFile> projectFile;
  if (!options.project.empty()) {
    auto mapped = res::MappedFile::Open(options.project);
    if (!mapped) {
      std::cerr << "tessaloom-render: " << options.project << " cannot be read: " << mapped.error() << "\n";
      return 1;
    }
    projectFile = std::make_shared<const res::MappedFile>(std::move(*mapped));
  }

  PlayerSetup setup;
  setup.project = [&]() -> Expected<std::span<const std::uint8_t>> {
    if (projectFile) return projectFile->Bytes();
    return FindProject(*saver);
  };
  // The saver's resources stay open for the whole run.
  setup.projectOwner = projectFile ? std::shared_ptr<const void>(projectFile)
                                   : std::shared_ptr<const void>(saver.get(), [](const void*) {});
  if (saver) {
    if (auto loading = saver->Find(res::DdsType(), 5)) setup.loadingImage = *loading;
  }
  const std::filesystem::path saverPath = options.saver;
  setup.modules = [saverPath] {
    ModuleSource source = ModuleSource::Default();
    source.openOwn = [saverPath] { return res::ResourceModule::OpenExecutable(saverPath); };
    return source;
  };
  if (options.pictures) {
    FolderShowSettings folder;
    folder.folder = *options.pictures;
    folder.secondsPerPicture = options.secondsPerPicture.value_or(folder.secondsPerPicture);
    setup.folder = folder;
  }
  const std::int32_t position = options.position.value_or(options.pictures ? kPositionFit : kPositionFill);
  setup.picturePosition = [position] { return position; };
  bool failed = false;
  setup.diagnostic = [&](const std::string& line) { std::cerr << "tessaloom-render: " << line << '\n'; };

  auto made = gpu::CreateHeadlessDevice(options.width, options.height);
  if (!made) {
    std::cerr << "tessaloom-render: no rendering device: " << made.error() << '\n';
    return 1;
  }
  gpu::Device& device = **made;
  PicturePreparer pictures;
  setup.pictures = &pictures;
  ScenePlayer player(setup);
  player.Select(&device);

  // The loading image, then the load: two frames before show time starts.
  double loadSeconds = 0;
  for (int step = 0; step < 2; ++step) {
    const auto stepStart = std::chrono::steady_clock::now();
    if (Failed(player.Step(0))) failed = true;
    device.Present();
    loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
  }
  if (failed || player.Show() == nullptr) return 1;

  std::error_code error;
  if (!options.times.empty() || options.sequence > 0) std::filesystem::create_directories(options.output, error);
  const std::set<double> times(options.times.begin(), options.times.end());
  long lastFrame = options.sequence - 1;
  std::set<long> wanted;
  for (const double time : times) {
    const auto frame = static_cast<long>(std::llround(time * options.fps));
    wanted.insert(frame);
    lastFrame = std::max(lastFrame, frame);
  }
  lastFrame = std::max(lastFrame, options.bench - 1);

  const double cpuStart = CpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  std::vector<FrameTime> frameTimes;
  double firstPictureSeconds = 0;
  for (long frame = 0; frame <= lastFrame; ++frame) {
    const double time = static_cast<double>(frame) / options.fps;
    const auto frameStart = std::chrono::steady_clock::now();
    player.Step(static_cast<float>(time));
    if (frame == 0 && options.bench > 0) {
      // The first picture counts once it is drawn.
      (void)device.GetBackBuffer()->ReadBack();
      firstPictureSeconds = loadSeconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    }
    std::vector<std::filesystem::path> outputs;
    if (frame < options.sequence) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%05ld.png", frame);
      outputs.push_back(options.output / name);
    }
    if (wanted.contains(frame)) outputs.push_back(options.output / TimeName(time));
    for (const auto& path : outputs) {
      auto saved = gpu::SaveSurfacePng(*device.GetBackBuffer(), path, gpu::SavedAlpha::Opaque);
      if (!saved) {
        std::cerr << "tessaloom-render: " << path << " cannot be written: " << saved.error() << '\n';
        return 1;
      }
      std::cout << path.string() << '\n';
    }
    device.Present();
    if (options.bench > 0) {
      const DS_SlideShow_Light& show = *player.Show();
      frameTimes.push_back({frame, time, show.CurrentSlideIndex(), show.FadeFactor(),
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count()});
    }
  }
  if (options.bench > 0) {
    // The device may still be drawing queued frames: wait for the last one.
    (void)device.GetBackBuffer()->ReadBack();
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double frames = static_cast<double>(lastFrame + 1);
    std::printf("frames %ld  size %dx%d  cpu %.3f ms/frame  wall %.3f ms/frame  %.1f frames/s  load %.0f ms\n",
                lastFrame + 1, options.width, options.height, cpu * 1000 / frames, wall * 1000 / frames, frames / wall,
                loadSeconds * 1000);
    // Frames after the first, which waited for the first picture.
    const std::span<const FrameTime> later = std::span<const FrameTime>(frameTimes).subspan(frameTimes.empty() ? 0 : 1);
    const FrameSummary summary = SummariseFrames(later, kSlowestListed);
    const FrameTime longest = summary.slowest.empty() ? FrameTime{} : summary.slowest.front();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("first picture %.0f ms  median frame %.2f ms  longest frame %.2f ms (frame %ld)  peak memory %.0f MB\n",
                firstPictureSeconds * 1000, summary.medianSeconds * 1000, longest.seconds * 1000, longest.frame,
                static_cast<double>(usage.ru_maxrss) / 1024);
    std::printf("median still frame %.2f ms  median fade frame %.2f ms\n", summary.stillMedianSeconds * 1000,
                summary.fadeMedianSeconds * 1000);
    std::printf("slowest frames:");
    for (const FrameTime& slow : summary.slowest) {
      std::printf("  %ld (%.2f s, slide %zu%s) %.1f ms", slow.frame, slow.showSeconds, slow.slide,
                  slow.fade > 0 ? ", fading" : "", slow.seconds * 1000);
    }
    std::printf("\n");
    if (!options.frameTimes.empty()) {
      std::ofstream out(options.frameTimes);
      WriteFrameTimes(out, frameTimes);
      if (!out.flush()) {
        std::cerr << "tessaloom-render: " << options.frameTimes << " cannot be written: " << std::strerror(errno)
                  << "\n";
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace
}  // namespace tl

int main(int argc, char** argv) {
  const int status = tl::Run(tl::ParseOptions(argc, argv));
  // The show's music was written there for a player this program never starts.
  tl::RemoveProcessTemporaryFolder();
  return status;
}

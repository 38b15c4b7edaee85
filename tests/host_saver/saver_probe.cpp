// tl_saver_probe: the saver with a log of what the host does, for the tests
// under a virtual display. TL_PROBE_LOG names the log file, TL_PROBE_DIR the
// folder for the back buffers it reads back; TL_PROBE picks a scenario:
//   no-device    the application accepts no device
//   lose-device  the last unit's device is lost at frame 5 and can be reset at frame 15
//   reset-fails  unit 0 needs a reset at frame 5, and restoring after it fails
//   stall        frame 8 lasts a minute (after the load and a few frames of the show)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "host/saver_main.h"
#include "host/vevaz_screensaver.h"
#include "platform/settings/settings_path.h"
#include "sound/sound_device.h"

namespace tl {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class ProbeSaver final : public CVevazScreensaver {
 public:
  ProbeSaver(const res::ResourceModule* instance, const std::filesystem::path& settings)
      : CVevazScreensaver(instance, settings),
        scenario_(Environment("TL_PROBE")),
        directory_(Environment("TL_PROBE_DIR")),
        log_(Environment("TL_PROBE_LOG"), std::ios::app) {}

  HResult Initialize(const res::ResourceModule* instance, std::u16string_view commandLine) override {
    const HResult result = CVevazScreensaver::Initialize(instance, commandLine);
    Log("initialized mode " + std::to_string(static_cast<int>(runMode_)) + " error " + (errorShown_ ? "1" : "0"));
    Log("pid " + std::to_string(getpid()));
    return result;
  }

  HResult AcceptDevice(const DeviceCaps& caps, std::uint32_t behaviour, DisplayFormat format) override {
    if (scenario_ == "no-device") return kGenericFailure;
    return CVevazScreensaver::AcceptDevice(caps, behaviour, format);
  }

  HResult CreateDeviceResources() override {
    if (currentPlayer_ == 0) {
      Log("devices " + std::to_string(screenUnits_.size()) + " after " + std::to_string(Milliseconds()) + " ms");
      for (std::size_t i = 0; i < screenUnits_.size(); ++i) {
        const ScreenRect& rect = monitors_[screenUnits_[i].monitorIndex].screenRect;
        Log("unit " + std::to_string(i) + " monitor " + std::to_string(screenUnits_[i].monitorIndex) + " rect " +
            std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
            std::to_string(rect.bottom));
      }
    }
    return CVevazScreensaver::CreateDeviceResources();
  }

  HResult RestoreDeviceResources() override {
    if (failRestore_) {
      Log("restore-fails " + std::to_string(currentPlayer_));
      return kGenericFailure;
    }
    Log("restore " + std::to_string(currentPlayer_));
    return CVevazScreensaver::RestoreDeviceResources();
  }

  HResult AdvanceFrame() override {
    ++frame_;
    if (frame_ == 1) {
      Log("xscreensaver " + std::to_string(underXscreensaver_ ? 1 : 0) + " monitor " +
          std::to_string(embeddedMonitor_) + " music " + std::to_string(playsSound_ ? 1 : 0) + " units " +
          std::to_string(screenUnits_.size()));
    }
    std::string line = "frame " + std::to_string(frame_) + " presents";
    for (const ScreenUnit& unit : screenUnits_) line += " " + std::to_string(unit.framesPresented);
    Log(line);
    if (frame_ == 5) {
      Log("music files " + std::to_string(Music().Files().size()));
      Log(std::string("sound output ") + (SoundDevice::IsOpen() ? "open" : "closed"));
    }
    if (scenario_ == "lose-device" && !screenUnits_.empty()) {
      gpu::Device& device = *screenUnits_.back().device;
      if (frame_ == 5) device.SimulateCooperativeLevel(gpu::CooperativeLevel::Lost);
      if (frame_ == 15) device.SimulateCooperativeLevel(gpu::CooperativeLevel::NotReset);
    }
    if (scenario_ == "reset-fails" && frame_ == 5 && !screenUnits_.empty()) {
      screenUnits_.front().device->SimulateCooperativeLevel(gpu::CooperativeLevel::NotReset);
      failRestore_ = true;
    }
    if (scenario_ == "stall" && frame_ == 8) {
      Log("stall");
      std::this_thread::sleep_for(std::chrono::minutes(1));
    }
    return CVevazScreensaver::AdvanceFrame();
  }

  bool ErrorText(HResult code, std::string& text, std::size_t capacity) override {
    const bool listed = CVevazScreensaver::ErrorText(code, text, capacity);
    Log("error-text " + text);
    return listed;
  }

  HResult FinalShutdown() override {
    Log("final-shutdown");
    return CVevazScreensaver::FinalShutdown();
  }

  HResult RenderFrame() override {
    Log("render " + std::to_string(currentPlayer_) + " frame " + std::to_string(frame_));
    const HResult result = CVevazScreensaver::RenderFrame();
    // After the loading image, the load and two frames of the show; drawn and
    // not yet presented (after Present a back buffer in the window is gone).
    if (frame_ == 5 && currentPlayer_ < screenUnits_.size()) ReadBack(currentPlayer_);
    return result;
  }

  std::int64_t WindowProcedure(SaverWindow* window, const WindowMessage& message) override {
    const std::int64_t result = CVevazScreensaver::WindowProcedure(window, message);
    if (message.message == HostMessage::MouseMove) Log("moves " + std::to_string(pointerMoves_.Count()));
    if (message.message == HostMessage::KeyDown) Log("key");
    return result;
  }

  void PaintWindow(SaverWindow& window, void* cairo) override {
    CVevazScreensaver::PaintWindow(window, cairo);
    if (!errorShown_) return;
    const MonitorRecord* monitor = MonitorOf(window);
    if (monitor == nullptr || monitor->errorBox.width == 0) return;
    const ScreenRect box = ErrorBoxRectOf(*monitor);
    Log("error-box " + std::to_string(monitor - monitors_.data()) + " " + std::to_string(box.left) + " " +
        std::to_string(box.top) + " " + std::to_string(box.right) + " " + std::to_string(box.bottom) + " text " +
        errorText_);
  }

 private:
  static ScreenRect ErrorBoxRectOf(const MonitorRecord& monitor) {
    const int left = static_cast<int>(monitor.errorBox.x), top = static_cast<int>(monitor.errorBox.y);
    return {left, top, left + static_cast<int>(monitor.errorBox.width),
            top + static_cast<int>(monitor.errorBox.height)};
  }

  long long Milliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void Log(const std::string& line) { log_ << line << std::endl; }

  // Unit i's back buffer as it is about to be presented: width, height, then 0xAARRGGBB pixels.
  void ReadBack(std::size_t i) {
    if (directory_.empty()) return;
    const std::shared_ptr<gpu::Surface> back = screenUnits_[i].device->GetBackBuffer();
    const std::vector<gpu::Argb> pixels = back->ReadArgb();
    const gpu::SurfaceDesc desc = back->Desc();
    std::ofstream file(directory_ + "/unit-" + std::to_string(i) + ".argb", std::ios::binary);
    const std::int32_t size[2] = {desc.width, desc.height};
    file.write(reinterpret_cast<const char*>(size), sizeof size);
    file.write(reinterpret_cast<const char*>(pixels.data()),
               static_cast<std::streamsize>(pixels.size() * sizeof(gpu::Argb)));
    file.close();
    Log("readback " + std::to_string(i) + " " + std::to_string(desc.width) + " " + std::to_string(desc.height));
  }

  std::string scenario_;
  std::string directory_;
  std::ofstream log_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int frame_ = 0;
  bool failRestore_ = false;
};

}  // namespace
}  // namespace tl

int main(int argc, char** argv) {
  return tl::SaverMain(argc, argv, [](const tl::SaverStart& start) {
    auto instance = tl::res::ResourceModule::OpenOwnExecutable();
    const tl::res::ResourceModule* module = instance ? instance->get() : nullptr;
    tl::ProbeSaver saver(module, tl::DefaultSettingsPath());
    saver.SetShowOptions(start.pictures, start.seconds);
    return tl::RunScreensaver(saver, module, start);
  });
}

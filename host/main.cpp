// tessaloom-saver: the screen saver.

#include "host/saver_main.h"
#include "host/vevaz_screensaver.h"
#include "platform/settings/settings_path.h"

int main(int argc, char** argv) {
  return tl::SaverMain(argc, argv, [](const tl::SaverStart& start) {
    auto instance = tl::res::ResourceModule::OpenOwnExecutable();
    const tl::res::ResourceModule* module = instance ? instance->get() : nullptr;
    tl::CVevazScreensaver saver(module, tl::DefaultSettingsPath());
    saver.SetShowOptions(start.pictures, start.seconds);
    return tl::RunScreensaver(saver, module, start);
  });
}

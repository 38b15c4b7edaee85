// The display settings name each monitor's tab after the monitor, where it
// lies among the others and its size.

#include "host/monitor_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tl {
namespace {

MonitorRecord At(std::string name, int left, int top, int width, int height) {
  return {.monitorDescription = std::move(name), .screenRect = {left, top, left + width, top + height}};
}

TEST(MonitorLabels, EachTabSaysWhichMonitorItIsWhereItLiesAndItsSize) {
  struct Case {
    const char* layout;
    std::vector<MonitorRecord> monitors;
    std::vector<std::string> tabs;
  };
  const Case cases[] = {
      {"one monitor", {At("DP-1", 0, 0, 1920, 1080)}, {"DP-1 (1920 × 1080)"}},
      {"side by side, primary on the right",
       {At("DP-1", 1920, 0, 1920, 1080), At("HDMI-1", 0, 0, 1920, 1080)},
       {"DP-1 (right, 1920 × 1080)", "HDMI-1 (left, 1920 × 1080)"}},
      {"a large and a small one, the small one lower",
       {At("DP-1", 0, 0, 3840, 2160), At("DP-2", 3840, 1000, 1280, 1024)},
       {"DP-1 (left, 3840 × 2160)", "DP-2 (right, 1280 × 1024)"}},
      {"one above the other",
       {At("eDP-1", 0, 1080, 1920, 1080), At("DP-1", 0, 0, 1920, 1080)},
       {"eDP-1 (bottom, 1920 × 1080)", "DP-1 (top, 1920 × 1080)"}},
      {"three in a row",
       {At("A", 0, 0, 800, 600), At("B", 800, 0, 800, 600), At("C", 1600, 0, 800, 600)},
       {"A (left, 800 × 600)", "B (middle, 800 × 600)", "C (right, 800 × 600)"}},
      {"two by two",
       {At("A", 0, 0, 10, 10), At("B", 10, 0, 10, 10), At("C", 0, 10, 10, 10), At("D", 10, 10, 10, 10)},
       {"A (top left, 10 × 10)", "B (top right, 10 × 10)", "C (bottom left, 10 × 10)", "D (bottom right, 10 × 10)"}},
      {"the same picture on two monitors (one over the other)",
       {At("DP-1", 0, 0, 1920, 1080), At("HDMI-1", 0, 0, 1920, 1080)},
       {"DP-1 (1920 × 1080)", "HDMI-1 (1920 × 1080)"}},
      {"overlapping halfway",
       {At("DP-1", 0, 0, 1000, 800), At("DP-2", 500, 0, 1000, 800)},
       {"DP-1 (1000 × 800)", "DP-2 (1000 × 800)"}},
      {"a monitor of one pixel beside another",
       {At("Left", 0, 0, 640, 480), At("Dot", 640, 0, 1, 1)},
       {"Left (left, 640 × 480)", "Dot (right, 1 × 1)"}},
      {"monitors without a name",
       {At("", 0, 0, 960, 1080), At("", 960, 0, 960, 1080)},
       {"Monitor 1 (left, 960 × 1080)", "Monitor 2 (right, 960 × 1080)"}},
      {"a monitor of no size, not on the desktop",
       {At("DP-1", 0, 0, 1920, 1080), At("DP-2", 0, 0, 0, 0)},
       {"DP-1 (1920 × 1080)", "DP-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    std::vector<std::string> tabs;
    for (std::size_t i = 0; i < c.monitors.size(); ++i) tabs.push_back(MonitorTabLabel(c.monitors, i));
    EXPECT_EQ(tabs, c.tabs);
  }
  EXPECT_EQ(MonitorTabLabel({}, 0), "") << "no monitor";
}

}  // namespace
}  // namespace tl

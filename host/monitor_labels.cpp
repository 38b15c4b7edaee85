/*
 * Builds the label of each monitor's settings tab. MonitorPlace compares one monitor's rectangle
 * with every other monitor that has an area. It sets four flags for others lying wholly to the
 * left, right, above or below, and AxisPlace turns each axis into one word. MonitorTabLabel takes
 * the description or a numbered fallback, then adds the place and size in parentheses.
 */
#include "host/monitor_labels.h"

#include "host/dialog_texts.h"

namespace tl {
namespace {

// One axis: "low" when others lie wholly after it only, "high" when wholly
// before it only, "middle" when both, "" when neither.
std::string AxisPlace(bool othersBefore, bool othersAfter, const char* low, const char* high) {
  // Others on both sides of the axis make it "middle", as for the centre monitor of three in a
  // row.
  if (othersBefore && othersAfter) return "middle";
  if (othersAfter) return low;
  if (othersBefore) return high;
  return "";
}

// A monitor of no size is one whose place the desktop did not say.
bool HasArea(const ScreenRect& rect) { return rect.Width() > 0 && rect.Height() > 0; }

}  // namespace

std::string MonitorPlace(std::span<const MonitorRecord> monitors, std::size_t index) {
  if (index >= monitors.size() || !HasArea(monitors[index].screenRect)) return "";
  const ScreenRect& own = monitors[index].screenRect;
  bool left = false, right = false, above = false, below = false;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const ScreenRect& other = monitors[i].screenRect;
    if (i == index || !HasArea(other)) continue;
    // Touching edges count as wholly beside: another monitor at x 0 to 1920 and this one at 1920
    // to 3840 give 1920 <= 1920, so left is set.
    left = left || other.right <= own.left;
    right = right || other.left >= own.right;
    above = above || other.bottom <= own.top;
    below = below || other.top >= own.bottom;
  }
  const std::string across = AxisPlace(left, right, "left", "right");
  const std::string down = AxisPlace(above, below, "top", "bottom");
  if (across.empty()) return down;
  // The centre of a 3×3 grid would read "middle middle" and collapses to "middle"; "top" with
  // "left" becomes "top left", vertical word first.
  if (down.empty() || (down == "middle" && across == "middle")) return across;
  return down + " " + across;
}

std::string MonitorTabLabel(std::span<const MonitorRecord> monitors, std::size_t index) {
  if (index >= monitors.size()) return "";
  const MonitorRecord& monitor = monitors[index];
  // The number shown counts from 1, so index 0 gives 1.
  std::string label = monitor.monitorDescription.empty()
                          ? FormatDecimals(kMonitorTabPattern, {static_cast<long long>(index) + 1})
                          : monitor.monitorDescription;
  // A monitor without area gets no parentheses at all, not even a size.
  if (!HasArea(monitor.screenRect)) return label;
  label += " (";
  if (const std::string place = MonitorPlace(monitors, index); !place.empty()) label += place + ", ";
  label += std::to_string(monitor.screenRect.Width()) + " × " + std::to_string(monitor.screenRect.Height()) + ")";
  return label;
}

}  // namespace tl

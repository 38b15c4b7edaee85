#pragma once
// What the display settings call a monitor: its name, where it lies among the
// others and its size, so that the user can tell which tab is which screen.

#include <cstddef>
#include <span>
#include <string>

#include "host/screen_records.h"

namespace tl {

// Where monitor `index` lies among the others: "left", "right", "top",
// "bottom", "middle", or two of them ("top left"); empty when no other
// monitor lies wholly beside, above or below it (one monitor, or monitors
// over each other).
std::string MonitorPlace(std::span<const MonitorRecord> monitors, std::size_t index);

// The tab of monitor `index`: "DP-1 (left, 1920 × 1080)"; a monitor without
// a name is "Monitor N" (N from 1), one without a place shows its size only,
// one of no size (not on the desktop) its name only.
std::string MonitorTabLabel(std::span<const MonitorRecord> monitors, std::size_t index);

}  // namespace tl

// The settings file is read from the user's disk: whatever bytes it holds, the
// reader must not crash, and what it accepts must survive being written again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings/reg_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tl::Expected<tl::SettingsTree> parsed = tl::ParseRegText(text);
  if (!parsed) return 0;
  const tl::Expected<tl::SettingsTree> again = tl::ParseRegText(tl::FormatRegText(*parsed));
  if (!again || !(*again == *parsed)) std::abort();
  return 0;
}

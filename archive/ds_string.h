#pragma once
// The archive's wide string: UTF-16 code units, as the authoring tool stores them.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/diagnostic_text.h"

namespace tl {

using ds_string = std::u16string;

// Conversions for file names, diagnostics and descriptions. Unpaired surrogates
// become U+FFFD on the way to UTF-8; invalid UTF-8 becomes U+FFFD on the way back.
std::string ToUtf8(std::u16string_view text);
ds_string FromUtf8(std::string_view text);

// Archive text (a class name, a link's path) for a line on standard error: see
// DiagnosticText (platform/base/diagnostic_text.h).
inline std::string DiagnosticText(std::u16string_view text, std::size_t maxCharacters = kDiagnosticNameCharacters) {
  return DiagnosticText(ToUtf8(text), maxCharacters);
}

}  // namespace tl

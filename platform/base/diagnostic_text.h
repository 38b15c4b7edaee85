#pragma once
// DiagnosticText: text from outside (a project's names and paths, a settings
// file) made safe to put into a line on standard error, which may be a
// terminal or the session's error log.
//
//   std::cerr << "picture \"" << DiagnosticText(path) << "\" could not be loaded\n";
//
// Control characters become visible escapes (\t, \n, \r, \x1b), and so do the
// C1 controls, the Unicode controls that reorder or break lines, and bytes that
// are not UTF-8 (a terminal in another encoding would take 0x9b for a control
// sequence). A backslash stays as it is: names are often Windows paths, and
// the line is read by people, not parsed. Text longer than `maxCharacters`
// (code points, an invalid byte counting as one) is cut there with a mark
// saying how much was left out. The result holds nothing that would be
// escaped again, so text that passed once passes unchanged (up to the length).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tl {

// Enough for any name a person would give; far short of a screenful.
inline constexpr std::size_t kDiagnosticNameCharacters = 200;
// For whole lines that may carry several names.
inline constexpr std::size_t kDiagnosticLineCharacters = 1000;

namespace diagnostic_detail {

// The length of the well-formed UTF-8 sequence at `at` and its code point;
// length 0 for a byte that starts none.
struct Sequence {
  std::size_t length = 0;
  char32_t codePoint = 0;
};

inline Sequence DecodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
  } else {
    return {};
  }
  if (text.size() - at < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {};
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
  return {length, codePoint};
}

// C1 controls, marks that reorder text, and line and paragraph separators.
inline bool IsInvisibleControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

inline void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xFu]);
}

}  // namespace diagnostic_detail

inline std::string DiagnosticText(std::string_view text, std::size_t maxCharacters = kDiagnosticNameCharacters) {
  using namespace diagnostic_detail;
  std::string out;
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Sequence sequence = DecodeAt(text, at);
    const std::size_t length = sequence.length == 0 ? 1 : sequence.length;
    if (characters == maxCharacters) {
      std::size_t rest = 0;
      for (; at < text.size(); ++rest) {
        const std::size_t next = DecodeAt(text, at).length;
        at += next == 0 ? 1 : next;
      }
      out += "...(" + std::to_string(rest) + " more characters)";
      break;
    }
    const char32_t c = sequence.codePoint;
    if (sequence.length == 0) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[at]), 2);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      AppendHex(out, static_cast<std::uint32_t>(c), 2);
    } else if (IsInvisibleControl(c)) {
      out += "\\u";
      AppendHex(out, static_cast<std::uint32_t>(c), 4);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
    ++characters;
  }
  return out;
}

}  // namespace tl

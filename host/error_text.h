#pragma once
// Failure codes to messages: each code the host reports names a string of the
// executable's string table; every other code shows string 2100.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/result_codes.h"

namespace tl {

inline constexpr std::uint32_t kTitleStringId = 1000;  // the saver's window title
inline constexpr std::uint32_t kUnspecifiedErrorStringId = 2100;

// Looks a string up by id; nullopt when the table has none.
using StringLoader = std::function<std::optional<std::string>(std::uint32_t id)>;

// The string id for `code`: the last entry of the table that matches, 2100 when none does.
std::uint32_t ErrorStringId(HResult code);

struct ErrorMessage {
  std::string text;    // at most capacity − 1 characters (room for the end mark a buffer needs)
  bool listed = true;  // false when the code has no message of its own (string 2100 was used)
};

// The message for `code`. A string missing from the table gives an empty text.
ErrorMessage ErrorTextFor(HResult code, const StringLoader& strings, std::size_t capacity);

// The first `count` characters (code points) of UTF-8 `text`.
std::string FirstCharacters(const std::string& text, std::size_t count);

}  // namespace tl

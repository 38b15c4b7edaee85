#pragma once
// GUIDs: the keys of the document's GUID pictures (effect masks, the lake's bump
// picture). The archive stores one as a string in registry form,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "archive/ds_string.h"
#include "archive/iof_stream.h"

namespace tl {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  // The 16-byte memory form: data1, data2 and data3 little-endian, then data4.
  std::array<std::uint8_t, 16> Bytes() const;
  bool IsNull() const { return *this == Guid{}; }

  friend bool operator==(const Guid&, const Guid&) = default;
  // Byte by byte over the memory form, each byte unsigned: the order of map keys.
  friend std::strong_ordering operator<=>(const Guid& a, const Guid& b) { return a.Bytes() <=> b.Bytes(); }
};

// Parses the registry form (hex digits in either case) and nothing else: exactly
// 38 code units, braces and hyphens in place. Anything else gives nullopt; callers
// then use the null GUID.
std::optional<Guid> GuidFromString(std::u16string_view text);

// The registry form with upper-case digits.
ds_string GuidToString(const Guid& guid);

// A new random GUID (version 4, variant 1) from the operating system's random source.
Guid NewGuid();

// The archived form: an archive string in registry form. A string that does not
// parse (or a read that ran into the end of data) gives the null GUID.
Guid ReadGuid(DS_IOF_Virtual& stream);
void WriteGuid(DS_IOF_Virtual& stream, const Guid& guid);

}  // namespace tl

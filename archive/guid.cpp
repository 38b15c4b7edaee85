/*
 * Converts GUIDs between the four-field struct, its 16-byte memory form and the 38-unit registry
 * string, and makes random version-4 GUIDs. GuidFromString checks the length, braces and hyphens
 * before ParseHex reads fixed positions. That check is what keeps ParseHex inside the text.
 * ReadGuid and WriteGuid carry the registry string as an archive string.
 */
#include "archive/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <span>

namespace tl {
namespace {

constexpr std::size_t kRegistryFormLength = 38;  // braces, 32 digits, 4 hyphens

// Positions in the registry form.
constexpr std::size_t kData1At = 1;
// These offsets follow from the field widths. '{' is at 0, data1 at 1-8, a hyphen at 9, data2 at
// 10-13, a hyphen at 14, data3 at 15-18, a hyphen at 19, data4[0..1] at 20-23, a hyphen at 24,
// data4[2..7] at 25-36, and '}' at 37.
constexpr std::size_t kData2At = 10;
constexpr std::size_t kData3At = 15;
constexpr std::size_t kData4HighAt = 20;  // data4[0..1]
constexpr std::size_t kData4LowAt = 25;   // data4[2..7]
constexpr std::size_t kHyphensAt[] = {9, 14, 19, 24};

int HexValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// `digits` hex digits starting at `at`; nullopt when one is not a hex digit.
std::optional<std::uint32_t> ParseHex(std::u16string_view text, std::size_t at, std::size_t digits) {
  // Digits are read most significant first, so "1A2B" gives 0x1A2B. There is no bounds check here;
  // the range must lie inside text.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

void AppendHex(ds_string& out, std::uint32_t value, int digits) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Writes from the top nibble down and pads with zeros to `digits`. For example, 0xAB with 4
  // digits gives "00AB".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void FillRandom(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked, so the loop resumes where it stopped. An EINTR
  // failure is retried.
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;  // no getrandom (very old kernel): fall back below
    }
  }
  // Only a complete getrandom fill is kept. Otherwise every byte is refilled from
  // std::random_device.
  if (filled == bytes.size()) return;
  std::random_device device;
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(device());
}

}  // namespace

std::array<std::uint8_t, 16> Guid::Bytes() const {
  std::array<std::uint8_t, 16> bytes{};
  // For example, data1 = 0x11223344 becomes the bytes 44 33 22 11.
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
  for (std::size_t i = 0; i < 2; ++i) bytes[4 + i] = static_cast<std::uint8_t>(data2 >> (8 * i));
  for (std::size_t i = 0; i < 2; ++i) bytes[6 + i] = static_cast<std::uint8_t>(data3 >> (8 * i));
  for (std::size_t i = 0; i < 8; ++i) bytes[8 + i] = data4[i];
  return bytes;
}

std::optional<Guid> GuidFromString(std::u16string_view text) {
  if (text.size() != kRegistryFormLength || text.front() != u'{' || text.back() != u'}') {
    return std::nullopt;
  }
  for (const std::size_t at : kHyphensAt) {
    if (text[at] != u'-') return std::nullopt;
  }
  const auto data1 = ParseHex(text, kData1At, 8);
  const auto data2 = ParseHex(text, kData2At, 4);
  const auto data3 = ParseHex(text, kData3At, 4);
  if (!data1 || !data2 || !data3) return std::nullopt;
  Guid guid;
  guid.data1 = *data1;
  guid.data2 = static_cast<std::uint16_t>(*data2);
  guid.data3 = static_cast<std::uint16_t>(*data3);
  for (std::size_t i = 0; i < 8; ++i) {
    // data4[0..1] start at 20 and 22. data4[2..7] start at 25, 27 and so on up to 35, which skips
    // the hyphen at 24.
    const std::size_t at = i < 2 ? kData4HighAt + 2 * i : kData4LowAt + 2 * (i - 2);
    const auto byte = ParseHex(text, at, 2);
    if (!byte) return std::nullopt;
    guid.data4[i] = static_cast<std::uint8_t>(*byte);
  }
  return guid;
}

ds_string GuidToString(const Guid& guid) {
  ds_string text;
  text.reserve(kRegistryFormLength);
  text += u'{';
  AppendHex(text, guid.data1, 8);
  text += u'-';
  AppendHex(text, guid.data2, 4);
  text += u'-';
  AppendHex(text, guid.data3, 4);
  text += u'-';
  for (std::size_t i = 0; i < 2; ++i) AppendHex(text, guid.data4[i], 2);
  text += u'-';
  for (std::size_t i = 2; i < 8; ++i) AppendHex(text, guid.data4[i], 2);
  text += u'}';
  return text;
}

Guid NewGuid() {
  std::array<std::uint8_t, 16> bytes{};
  FillRandom(bytes);
  Guid guid;
  for (std::size_t i = 0; i < 4; ++i) guid.data1 |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  guid.data2 = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
  guid.data3 = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
  for (std::size_t i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
  // Overwrites the version nibble and the variant bits of the random values. For example, data3
  // 0xABCD becomes 0x4BCD, and data4[0] 0xFF becomes 0xBF.
  guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);   // version 4
  guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);  // variant 1
  return guid;
}

Guid ReadGuid(DS_IOF_Virtual& stream) {
  ds_string text;
  stream.ReadString(text);
  // A parse failure yields the null GUID, so a bad string reads the same as a stored null one.
  return GuidFromString(text).value_or(Guid{});
}

void WriteGuid(DS_IOF_Virtual& stream, const Guid& guid) { stream.WriteString(GuidToString(guid)); }

}  // namespace tl

#include "host/error_text.h"

#include <array>
#include <utility>

namespace tl {
namespace {

struct ErrorEntry {
  HResult code;
  std::uint32_t stringId;
};

constexpr std::array<ErrorEntry, 15> kErrorTable = {{
    {kGenericFailure, 2100},
    {ErrDirect3DUnavailable, 2101},
    {ErrSaverInitFailed, 2102},
    {ErrDeviceCreateFailed, 2103},
    {ErrNoCompatibleDevice, 2104},
    {ErrNoAcceleratedDevice, 2105},
    {ErrAcceleratorLacksFeature, 2106},
    {ErrAcceleratorLacksFeatureInMode, 2107},
    {ErrMediaLoadFailed, 2108},
    {ErrDeviceResetFailed, 2109},
    {kOutOfMemory, 2110},
    {kOutOfVideoMemory, 2111},
    {ErrNoPreview, 2112},
    {ErrPictureFolderMissing, 2113},
    {ErrNoPicturesInFolder, 2114},
}};

}  // namespace

std::uint32_t ErrorStringId(HResult code) {
  std::uint32_t id = kUnspecifiedErrorStringId;
  for (const ErrorEntry& entry : kErrorTable) {
    if (entry.code == code) id = entry.stringId;
  }
  return id;
}

std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A continuation byte belongs to the character before it.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == count) return text.substr(0, i);
    ++characters;
  }
  return text;
}

ErrorMessage ErrorTextFor(HResult code, const StringLoader& strings, std::size_t capacity) {
  const std::uint32_t id = ErrorStringId(code);
  ErrorMessage message;
  message.listed = id != kUnspecifiedErrorStringId;
  if (capacity == 0 || !strings) return message;
  if (std::optional<std::string> text = strings(id)) message.text = FirstCharacters(*text, capacity - 1);
  return message;
}

}  // namespace tl

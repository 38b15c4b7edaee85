#pragma once
// The host's 32-bit result codes: negative on failure. Each failure the host
// can report has a message in the executable's string table (error_text.h).

#include <cstdint>

namespace tl {

using HResult = std::int32_t;

constexpr HResult MakeResult(std::uint32_t bits) { return static_cast<HResult>(bits); }

inline constexpr HResult kSuccess = 0;
inline constexpr HResult kGenericFailure = MakeResult(0x80004005);
inline constexpr HResult kOutOfMemory = MakeResult(0x8007000E);
inline constexpr HResult kOutOfVideoMemory = MakeResult(0x8876017C);

inline constexpr HResult ErrDirect3DUnavailable = MakeResult(0x82000001);
inline constexpr HResult ErrNoCompatibleDevice = MakeResult(0x82000003);
inline constexpr HResult ErrNoAcceleratedDevice = MakeResult(0x82000005);
inline constexpr HResult ErrAcceleratorLacksFeature = MakeResult(0x82000006);
inline constexpr HResult ErrSaverInitFailed = MakeResult(0x82000007);
inline constexpr HResult ErrAcceleratorLacksFeatureInMode = MakeResult(0x82000009);
inline constexpr HResult ErrMediaLoadFailed = MakeResult(0x8200000B);
inline constexpr HResult ErrDeviceResetFailed = MakeResult(0x8200000C);
inline constexpr HResult ErrDeviceResourcesFailed = MakeResult(0x8200000D);
inline constexpr HResult ErrDeviceCreateFailed = MakeResult(0x8200000E);
inline constexpr HResult ErrNoPreview = MakeResult(0x8200000F);
// Ours: the window a preview was to draw in does not exist (or there is no
// display to look for it on). Said on standard error where it is found; it has
// no message in the string table, as no window exists to show one in.
inline constexpr HResult ErrNoPreviewWindow = MakeResult(0x82000010);
// Ours: the folder whose photos were to play does not exist, or holds none.
inline constexpr HResult ErrPictureFolderMissing = MakeResult(0x82000011);
inline constexpr HResult ErrNoPicturesInFolder = MakeResult(0x82000012);

constexpr bool Failed(HResult code) { return code < 0; }
constexpr bool Succeeded(HResult code) { return code >= 0; }

}  // namespace tl

#pragma once
// Resources of a Device, handed out as reference-counted handles
// (std::shared_ptr). A handle keeps its GPU object alive even after the device
// that made it is gone; it may only be used with the device that created it.
//
// Memory layout of texels and rows is the one of Format, row 0 at the top of
// the picture, in every texture, render target and read-back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gpu/device_types.h"

namespace tl::gpu {

struct SurfaceDesc {
  int width = 0;
  int height = 0;
  Format format = Format::A8R8G8B8;
};

// Write access to one locked level: `pitch` bytes per row, row 0 at the top.
struct LockedRect {
  std::byte* bits = nullptr;  // nullptr when the lock failed
  std::size_t pitch = 0;
};

class Texture;

// A 2D image that can be a render target or a depth buffer: a level of a
// texture, the device's back buffer, or its depth surface.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual SurfaceDesc Desc() const = 0;
  // The texture this surface is a level of, or nullptr (back buffer, depth surface).
  virtual std::shared_ptr<Texture> ContainerTexture() const = 0;
  // The surface's texels (rows of width × BytesPerTexel bytes, top row first).
  // Empty for a depth surface.
  virtual std::vector<std::byte> ReadBack() const = 0;
  // The same for a 32-bit colour surface, as 0xAARRGGBB values (X8R8G8B8 reads
  // alpha 0xFF). Empty for other formats.
  std::vector<Argb> ReadArgb() const;
};

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  virtual ~Texture() = default;
  virtual int LevelCount() const = 0;
  // Size and format of `level` (level 0 is the full size).
  virtual SurfaceDesc LevelDesc(int level) const = 0;
  virtual Usage GetUsage() const = 0;
  virtual std::shared_ptr<Surface> GetSurfaceLevel(int level) = 0;

  // Lock returns the level's current texels for reading and writing; Unlock
  // sends them to the GPU. Only one level is locked at a time.
  virtual LockedRect LockRect(int level) = 0;
  virtual void UnlockRect(int level) = 0;
  // Replaces a level's texels: `pitch` bytes per row (at least width × texel size).
  // Returns false (and changes nothing) if `texels` is too short or the level is unknown.
  virtual bool WriteLevel(int level, std::span<const std::byte> texels, std::size_t pitch) = 0;
  // Replaces rows firstRow .. firstRow + rowCount - 1 of a level, so that a
  // large picture can be written a band at a time. Same rules as WriteLevel.
  virtual bool WriteRows(int level, int firstRow, int rowCount, std::span<const std::byte> texels,
                         std::size_t pitch) = 0;
  // Rebuilds levels 1.. from level 0 with a box filter.
  virtual void GenerateMipLevels() = 0;
};

class VertexBuffer {
 public:
  virtual ~VertexBuffer() = default;
  virtual std::size_t Size() const = 0;
  virtual Usage GetUsage() const = 0;
  // Whole-buffer lock for write. The bytes keep what was written before, so a
  // caller may change a few of them. Returns an empty span if already locked.
  virtual std::span<std::byte> Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsLocked() const = 0;
};

// 16-bit indices.
class IndexBuffer {
 public:
  virtual ~IndexBuffer() = default;
  virtual std::size_t Size() const = 0;  // in bytes
  virtual Usage GetUsage() const = 0;
  virtual std::span<std::uint16_t> Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsLocked() const = 0;
};

}  // namespace tl::gpu

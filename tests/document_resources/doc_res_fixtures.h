#pragma once
// Fixtures of the resource store tests: pictures, stores in their archive
// form, resource packs in a folder of their own, and a device that records
// what the store asks of it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/embedded_file.h"
#include "archive/guid.h"
#include "document/doc_res_device.h"
#include "document/doc_res_manager.h"
#include "document/file_link.h"
#include "platform/resources/pack_writer.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;

// A PNG of width × height pixels in one colour.
Bytes Png(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0xFF336699);

// An effect file of ours (only its opening matters to the store).
Bytes OurEffect(const std::string& name);
// Bytes of an effect compiled for another system.
Bytes ForeignEffect();

EmbeddedFile DiskRecord(const std::string& name, Bytes bytes);
EmbeddedFile ModuleRecord(const std::string& module, std::int32_t id, Bytes bytes);

// The archive form of a store, written table by table in the order given.
struct StoreSpec {
  std::vector<std::pair<FileLinkKey, std::vector<EmbeddedFile>>> pictures;
  std::vector<std::pair<FileLinkKey, std::vector<float>>> durations;
  std::vector<std::pair<FileLinkKey, std::vector<EmbeddedFile>>> others;
  struct GuidPicture {
    Guid guid;
    std::string name;
    bool flag = false;
    Bytes picture;
  };
  std::vector<GuidPicture> guids;
};
Bytes StoreBytes(const StoreSpec& spec, std::uint32_t version = 3);

// Records what the store made; pictures decode for real, effects are tokens
// that remember their bytes.
class RecordingDevice final : public DocResDevice {
 public:
  Expected<TextureRef> CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                     ExifOrientation orientation) override;
  Expected<MeshData> CreateMesh(const MeshGeometry& geometry, std::size_t stride) override;
  Expected<std::shared_ptr<gpu::Effect>> CreateEffect(std::span<const std::uint8_t> bytes) override;
  void EffectLost(gpu::Effect& effect) override;
  void EffectReset(gpu::Effect& effect) override;

  // The bytes an effect was made from.
  std::string EffectSource(const std::shared_ptr<gpu::Effect>& effect) const;

  int texturesMade = 0;
  std::vector<int> levelsAsked;
  std::vector<std::string> effectSources;  // in creation order
  std::map<const void*, int> lost, reset;

 private:
  DecodeOnlyDocResDevice decoder_;
  std::map<const void*, std::string> effectBytes_;
};

// A store whose modules live only in `folder` and whose own resources are the
// pack `own` (or none).
struct StoreUnderTest {
  explicit StoreUnderTest(std::vector<std::filesystem::path> folders = {}, std::filesystem::path own = {});
  std::unique_ptr<DS_DocResManager> Read(const Bytes& bytes);

  RecordingDevice device;
  ModuleSource modules;
  std::vector<std::string> diagnostics;
};

// Writes a pack of `writer` as `folder`/`name`.
void WritePack(const std::filesystem::path& folder, const std::string& name, const res::PackWriter& writer);

}  // namespace tl::test

/*
 * Builds the inputs and test doubles that the store tests share. Png, OurEffect and the two record
 * makers produce bytes and embedded-file records. StoreBytes lays out a StoreSpec as a store
 * archive of a given version: pictures, then durations, then other files from version 2 and GUID
 * pictures from version 3. RecordingDevice forwards texture and mesh work to a
 * DecodeOnlyDocResDevice and counts it, and it makes effects as string tokens keyed by address, so
 * tests can see their bytes and how often each was lost or reset. StoreUnderTest joins that
 * device, a ModuleSource and a diagnostics list in DS_DocResManager::Read.
 */
#include "tests/document_resources/doc_res_fixtures.h"

#include <fstream>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "platform/image/png_encode.h"

namespace tl::test {

// Pixels are pushed lowest byte of argb first, so the default 0xFF336699 stores 0x99, 0x66, 0x33,
// 0xFF for each pixel, with alpha last.
Bytes Png(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pitch = width * 4;
  image.hasAlpha = true;
  image.frames.resize(1);
  for (std::uint32_t i = 0; i < width * height; ++i) {
    for (int shift : {0, 8, 16, 24}) image.frames[0].pixels.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  return *EncodePng(image);
}

Bytes OurEffect(const std::string& name) {
  // The name goes into the text, which lets tests find it again through EffectSource.
  const std::string text = "# " + name + "\ntessaloom-effect 1\nfloat time 0\n";
  return Bytes(text.begin(), text.end());
}

Bytes ForeignEffect() { return Bytes{0x01, 0x09, 0xFF, 0xFE, 0x10, 0x00, 0x00, 0x00, 'f', 'x'}; }

EmbeddedFile DiskRecord(const std::string& name, Bytes bytes) {
  EmbeddedFile record;
  record.name = FromUtf8(name);
  record.bytes = std::move(bytes);
  return record;
}

EmbeddedFile ModuleRecord(const std::string& module, std::int32_t id, Bytes bytes) {
  EmbeddedFile record;
  record.moduleName = FromUtf8(module);
  record.resourceId = id;
  record.bytes = std::move(bytes);
  return record;
}

// Each table is a 32-bit entry count, then for each link its path, its stamp and a 32-bit count of
// its records or durations.
Bytes StoreBytes(const StoreSpec& spec, std::uint32_t version) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, u"DS_DocResManager", version);
  const auto writeRecords = [&](const auto& table) {
    out.WriteULong(static_cast<std::uint32_t>(table.size()));
    for (const auto& [link, records] : table) {
      out.WriteString(link.path);
      out.WriteInt64(link.stamp);
      out.WriteULong(static_cast<std::uint32_t>(records.size()));
      for (const auto& record : records) out.WriteFileRecord(record);
    }
  };
  writeRecords(spec.pictures);
  out.WriteULong(static_cast<std::uint32_t>(spec.durations.size()));
  for (const auto& [link, seconds] : spec.durations) {
    out.WriteString(link.path);
    out.WriteInt64(link.stamp);
    out.WriteULong(static_cast<std::uint32_t>(seconds.size()));
    for (const float s : seconds) out.WriteFloat(s);
  }
  if (version >= 2) writeRecords(spec.others);
  if (version >= 3) {
    out.WriteULong(static_cast<std::uint32_t>(spec.guids.size()));
    for (const auto& g : spec.guids) {
      // A GUID entry writes its name twice: once as a string, and again inside the blob that
      // carries the picture.
      WriteGuid(out, g.guid);
      out.WriteString(FromUtf8(g.name));
      out.WriteBool(g.flag);
      EmbeddedBlob blob;
      blob.bytes = g.picture;
      blob.name = FromUtf8(g.name);
      out.WriteBlob(blob);
    }
  }
  return sink.Take();
}

Expected<TextureRef> RecordingDevice::CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                                    ExifOrientation orientation) {
  // Counted before forwarding, so a texture whose decode fails still counts as asked for.
  ++texturesMade;
  levelsAsked.push_back(levels);
  return decoder_.CreateTexture(bytes, levels, orientation);
}

Expected<MeshData> RecordingDevice::CreateMesh(const MeshGeometry& geometry, std::size_t stride) {
  return decoder_.CreateMesh(geometry, stride);
}

// The store only keeps, compares and hands back effect pointers, and gives them
// to EffectLost and EffectReset of this device; so a token object stands in for
// an effect here, and the device never treats it as one.
Expected<std::shared_ptr<gpu::Effect>> RecordingDevice::CreateEffect(std::span<const std::uint8_t> bytes) {
  auto token = std::make_shared<std::string>(bytes.begin(), bytes.end());
  effectSources.push_back(*token);
  // The aliasing constructor gives the effect pointer shared ownership of the token string, so the
  // address used as the map key stays valid while any copy lives.
  std::shared_ptr<gpu::Effect> effect(token, reinterpret_cast<gpu::Effect*>(token.get()));
  effectBytes_[effect.get()] = *token;
  return effect;
}

// Counts are kept per address, so tests index them with the effect's get().
void RecordingDevice::EffectLost(gpu::Effect& effect) { ++lost[&effect]; }
void RecordingDevice::EffectReset(gpu::Effect& effect) { ++reset[&effect]; }

std::string RecordingDevice::EffectSource(const std::shared_ptr<gpu::Effect>& effect) const {
  const auto found = effectBytes_.find(effect.get());
  // An effect this device did not make gives "(none)".
  return found == effectBytes_.end() ? std::string("(none)") : found->second;
}

StoreUnderTest::StoreUnderTest(std::vector<std::filesystem::path> folders, std::filesystem::path own) {
  modules.folders = std::move(folders);
  // own is captured by value and opened on each call; an empty path yields an error instead of a
  // pack.
  modules.openOwn = [own]() -> Expected<std::unique_ptr<res::ResourceModule>> {
    if (own.empty()) return Error{"no resources of its own"};
    return res::ResourceModule::OpenPack(own);
  };
}

// The diagnostic sink appends to this fixture's diagnostics, so tests read messages there after
// the store reports them.
std::unique_ptr<DS_DocResManager> StoreUnderTest::Read(const Bytes& bytes) {
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  return DS_DocResManager::Read(reader, device, modules,
                                [this](const std::string& message) { diagnostics.push_back(message); });
}

void WritePack(const std::filesystem::path& folder, const std::string& name, const res::PackWriter& writer) {
  const auto bytes = writer.Bytes();
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tl::test

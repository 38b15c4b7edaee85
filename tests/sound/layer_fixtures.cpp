/*
 * Builds a resource store for sound tests by writing a DS_DocResManager item into memory and
 * reading it back, then points a screen at it. The item's pictures and frame-duration tables are
 * empty, and its file table lists each link with one embedded record. WavLayer makes a WAV layer
 * that names one of those links, and Screen() lets the objects it creates play from the store.
 */
#include "tests/sound/layer_fixtures.h"

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"

namespace tl::test {

SoundStore::SoundStore(const std::vector<std::pair<FileLinkKey, Bytes>>& files) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, u"DS_DocResManager", 2);
  out.WriteULong(std::uint32_t{0});  // pictures
  out.WriteULong(std::uint32_t{0});  // frame durations
  out.WriteULong(static_cast<std::uint32_t>(files.size()));
  for (const auto& [link, bytes] : files) {
    out.WriteString(link.path);
    out.WriteInt64(link.stamp);
    // Each link is followed by its record count, which is always one here, and then that record.
    out.WriteULong(std::uint32_t{1});
    EmbeddedFile record;
    record.name = link.path;
    record.bytes = bytes;
    out.WriteFileRecord(record);
  }
  const Bytes archive = sink.Take();
  ResourceBuffer buffer(archive);
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;
  // Any request for the store's own resources returns an error.
  modules.openOwn = []() -> Expected<std::unique_ptr<res::ResourceModule>> { return Error{"no resources of its own"}; };
  // Messages from reading are dropped.
  store_ = DS_DocResManager::Read(reader, device_, modules, [](const std::string&) {});
  screen_.store = store_.get();
}

std::unique_ptr<DS_WAV_Constructor> WavLayer(const FileLinkKey& link, const LayerValues& values) {
  auto layer = std::make_unique<DS_WAV_Constructor>();
  layer->waveFile.SetValue(link);
  layer->volume.SetValue(values.volume);
  layer->pan.SetValue(values.pan);
  layer->playMode.SetValue(values.playMode);
  layer->minPause.SetValue(values.minPause);
  layer->maxPause.SetValue(values.maxPause);
  return layer;
}

}  // namespace tl::test

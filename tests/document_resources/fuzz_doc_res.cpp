// Feeds arbitrary bytes to the resource store as its archive form, then asks
// it for what items ask for. Pictures decode for real (no device); modules
// are not searched. Any crash, sanitizer report, allocation beyond the input
// or endless loop is a fault.

#include <cstdint>
#include <span>

#include "archive/iof_reader.h"
#include "document/doc_res_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tl;
  static DecodeOnlyDocResDevice device;
  ResourceBuffer buffer(std::span(data, size));
  DS_IOF_ResourceReader reader(buffer);
  ModuleSource modules;  // no folders, no resources of its own
  auto store = DS_DocResManager::Read(reader, device, modules, [](const std::string&) {});

  // Every link the store knows, through every resolution path.
  std::vector<FileLinkKey> links;
  for (const auto& entry : store->EmbeddedFiles()) links.push_back(entry.first);
  for (const auto& link : links) {
    const TextureSet& set = store->GetTextureSet(link);
    if (!set.durations.empty() && set.durations.size() != set.textures.size()) __builtin_trap();
    (void)store->GetFileRecords(link);
    (void)store->GetMesh(link, 32);
    (void)store->GetEffect(link);
  }
  const auto& records = store->EmbeddedFiles();
  if (!records.empty() && !records.begin()->second.empty())
    (void)store->LinkFromEmbedded(records.begin()->second.front());
  store->DeviceLost();
  store->DeviceReset();
  return 0;
}

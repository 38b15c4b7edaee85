#pragma once
// The describe functions of the resource store's tables (json_binder.h says
// how they are used): every table entry as the archive stores it.

#include <cstdint>

#include "document/doc_res_manager.h"

namespace tl::pack {

// The store's item as a project archive holds it: its version and tables.
struct StoreDescription {
  std::uint32_t version = DS_DocResManager::kVersion;
  StoredTables tables;
};

template <class B>
void Describe(B& b, StoredTables::LinkRecords& entry) {
  b.Field("link", entry.link);
  b.ObjectList("records", entry.records);
}

template <class B>
void Describe(B& b, StoredTables::LinkDurations& entry) {
  b.Field("link", entry.link);
  b.Field("seconds", entry.seconds);
}

template <class B>
void Describe(B& b, StoredTables::GuidPicture& entry) {
  b.Field("guid", entry.guid);
  b.Field("name", entry.name);
  b.Field("flag", entry.flag);
  b.Field("picture", entry.picture);
}

template <class B>
void Describe(B& b, StoreDescription& store) {
  b.Field("version", store.version);
  b.ObjectList("pictures", store.tables.pictures);
  b.ObjectList("durations", store.tables.durations);
  b.ObjectList("otherFiles", store.tables.otherFiles);
  b.ObjectList("guidPictures", store.tables.guidPictures);
}

}  // namespace tl::pack

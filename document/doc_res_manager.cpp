/*
 * Holds a project's embedded resources and turns them into device objects when they are first
 * requested. Reading fills four tables (pictures, frame durations, other files, GUID pictures).
 * FinishLoading then moves them into embeddedFiles_, where pictureLinks_ and otherFileLinks_ mark
 * which kind each link is, and Tables rebuilds the same four tables from those maps for writing.
 * Texture sets, still pictures, meshes and effects are each cached per link: textures through
 * cache_, meshes and effects through the DocResDevice. Problems go to the Diagnostic.
 */
#include "document/doc_res_manager.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <cstdio>

#include "archive/iof_reader.h"
#include "archive/resource_buffer.h"
#include "platform/image/exif_orientation.h"
#include "platform/image/image_decode.h"
#include "platform/mesh/x_mesh.h"
#include "sound/regular_file.h"

namespace tl {

namespace {

// A link whose path has this extension names a resource in a module rather than a disk file.
const ds_string kDllExtension = u".dll";
// The duration in seconds used for a set whose list is empty, and in place of a module duration
// that is not finite.
constexpr float kDefaultFrameSeconds = 0.1f;

std::string Describe(const FileLinkKey& link) {
  return "link (\"" + DiagnosticText(link.path) + "\", " + std::to_string(link.stamp) + ")";
}

std::string Describe(const EmbeddedFile& record) {
  if (!record.name.empty()) return "picture \"" + DiagnosticText(record.name) + "\"";
  return "picture " + std::to_string(record.resourceId) + " of \"" + DiagnosticText(record.moduleName) + "\"";
}

// The fallback Diagnostic: each message is printed on its own line of standard error, behind a
// fixed prefix.
void PrintToStandardError(const std::string& message) { std::fprintf(stderr, "tessaloom: %s\n", message.c_str()); }

// Every read loop below checks this after its reads, so a value read past a fault is never kept.
bool Ok(const DS_IOF_Virtual& stream) { return !stream.Fault().has_value(); }

FileLinkKey ReadLink(DS_IOF_Virtual& stream) {
  FileLinkKey link;
  stream.ReadString(link.path);
  stream.ReadInt64(link.stamp);
  return link;
}

void WriteLink(DS_IOF_Virtual& stream, const FileLinkKey& link) {
  stream.WriteString(link.path);
  stream.WriteInt64(link.stamp);
}

// n entries of (link, k records). A list ends at the first value that runs into
// the end of data: nothing is reserved for a stored count.
std::vector<StoredTables::LinkRecords> ReadRecordTable(DS_IOF_Virtual& stream) {
  std::vector<StoredTables::LinkRecords> table;
  std::uint32_t count = 0;
  stream.ReadULong(count);
  // A stored count is not trusted. A fault ends the loop, so a huge count on short data costs only
  // the reads before the end.
  for (std::uint32_t i = 0; i < count && Ok(stream); ++i) {
    StoredTables::LinkRecords entry{ReadLink(stream), {}};
    std::uint32_t records = 0;
    stream.ReadULong(records);
    for (std::uint32_t r = 0; r < records && Ok(stream); ++r) {
      EmbeddedFile record;
      stream.ReadFileRecord(record);
      if (Ok(stream)) entry.records.push_back(std::move(record));
    }
    // An entry whose link or any record faulted is dropped whole, together with the records
    // already read into it.
    if (Ok(stream)) table.push_back(std::move(entry));
  }
  return table;
}

void WriteRecordTable(DS_IOF_Virtual& stream, const std::vector<StoredTables::LinkRecords>& table) {
  stream.WriteULong(static_cast<std::uint32_t>(table.size()));
  for (const auto& [link, records] : table) {
    WriteLink(stream, link);
    stream.WriteULong(static_cast<std::uint32_t>(records.size()));
    for (const EmbeddedFile& record : records) stream.WriteFileRecord(record);
  }
}

// The durations a set shows: one per texture. A list that is too long is cut;
// one that is too short repeats its last value (0.1 s when it has none), so
// that a frame index never runs past either list.
std::vector<float> DurationsForFrames(std::vector<float> durations, std::size_t frames) {
  // Durations {0.2, 0.5} for 4 frames give {0.2, 0.5, 0.5, 0.5}. An empty list for 2 frames gives
  // {0.1, 0.1}, and 3 values for 1 frame keep only the first.
  const float last = durations.empty() ? kDefaultFrameSeconds : durations.back();
  durations.resize(frames, last);
  return durations;
}

}  // namespace

// When the Diagnostic given is empty, PrintToStandardError is used instead, so Report has a
// target.
DS_DocResManager::DS_DocResManager(DocResDevice& device, ModuleSource modules, Diagnostic diagnostic)
    : cache_(device, std::move(modules), diagnostic ? std::move(diagnostic) : Diagnostic(PrintToStandardError)) {}

DS_DocResManager::~DS_DocResManager() = default;

std::unique_ptr<DS_DocResManager> DS_DocResManager::Read(DS_IOF_Virtual& stream, DocResDevice& device,
                                                         ModuleSource modules, Diagnostic diagnostic) {
  auto store = std::make_unique<DS_DocResManager>(device, std::move(modules), std::move(diagnostic));
  // The version in the header decides which tables ReadTables expects.
  const ItemHeader header = ReadItemHeader(stream);  // the name is not compared
  store->ReadItem(stream, header.version);
  return store;
}

StoredTables DS_DocResManager::ReadTables(DS_IOF_Virtual& stream, std::uint32_t version) {
  StoredTables tables;
  // 1. Loaded pictures.
  tables.pictures = ReadRecordTable(stream);
  // 2. Frame durations.
  std::uint32_t count = 0;
  // Duration lists follow the same pattern as the record tables: a fault at any read ends both
  // loops and drops the entry being read.
  stream.ReadULong(count);
  for (std::uint32_t i = 0; i < count && Ok(stream); ++i) {
    StoredTables::LinkDurations entry{ReadLink(stream), {}};
    std::uint32_t frames = 0;
    stream.ReadULong(frames);
    for (std::uint32_t f = 0; f < frames && Ok(stream); ++f) {
      float value = kDefaultFrameSeconds;  // what a stored NaN or infinity leaves
      stream.ReadFloat(value);
      if (Ok(stream)) entry.seconds.push_back(value);
    }
    if (Ok(stream)) tables.durations.push_back(std::move(entry));
  }
  // 3. Other files.
  if (version != 1) tables.otherFiles = ReadRecordTable(stream);
  // 4. GUID pictures.
  if (version != 1 && version != 2) {
    // Versions 1 and 2 end before this table. Every other version, including one this code does
    // not know, reads it.
    count = 0;
    stream.ReadULong(count);
    for (std::uint32_t i = 0; i < count && Ok(stream); ++i) {
      StoredTables::GuidPicture entry;
      entry.guid = ReadGuid(stream);
      stream.ReadString(entry.name);
      stream.ReadBool(entry.flag);
      stream.ReadBlob(entry.picture);
      // An entry is kept only when its GUID, name, flag and picture all read without a fault.
      if (Ok(stream)) tables.guidPictures.push_back(std::move(entry));
    }
  }
  return tables;
}

// Writes the four tables in the order ReadTables reads them for the same version. A table that the
// version lacks is left out rather than written empty.
void DS_DocResManager::WriteTables(DS_IOF_Virtual& stream, const StoredTables& tables, std::uint32_t version) {
  // 1. Loaded pictures.
  WriteRecordTable(stream, tables.pictures);
  // 2. Frame durations.
  stream.WriteULong(static_cast<std::uint32_t>(tables.durations.size()));
  for (const auto& [link, seconds] : tables.durations) {
    WriteLink(stream, link);
    stream.WriteULong(static_cast<std::uint32_t>(seconds.size()));
    for (const float value : seconds) stream.WriteFloat(value);
  }
  // 3. Other files.
  if (version != 1) WriteRecordTable(stream, tables.otherFiles);
  // 4. GUID pictures.
  if (version != 1 && version != 2) {
    stream.WriteULong(static_cast<std::uint32_t>(tables.guidPictures.size()));
    for (const auto& entry : tables.guidPictures) {
      WriteGuid(stream, entry.guid);
      stream.WriteString(entry.name);
      stream.WriteBool(entry.flag);
      stream.WriteBlob(entry.picture);
    }
  }
}

void DS_DocResManager::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  StoredTables tables = ReadTables(stream, version);
  // A link stored twice in one table keeps its last entry.
  for (auto& [link, records] : tables.pictures) loadedPictures_.insert_or_assign(std::move(link), std::move(records));
  for (auto& [link, seconds] : tables.durations) frameDurations_.insert_or_assign(std::move(link), std::move(seconds));
  for (auto& [link, records] : tables.otherFiles) {
    loadedOtherFiles_.insert_or_assign(std::move(link), std::move(records));
  }
  // GUID pictures wait in guidPictures_ until FinishLoading makes their textures.
  for (auto& entry : tables.guidPictures) {
    guidPictures_.insert_or_assign(entry.guid,
                                   GuidPicture{std::move(entry.name), entry.flag, std::move(entry.picture)});
  }
  // This must come after the inserts, because it empties the loaded tables into the maps that
  // requests use.
  FinishLoading();
}

void DS_DocResManager::FinishLoading() {
  // 1. Every loaded picture becomes embedded files; its texture set is made at
  // its first request, so that a show of many photos decodes none of them here.
  for (auto& [link, records] : loadedPictures_) {
    // A picture read again drops its cached texture set and still picture, so the next request
    // builds them from the new records.
    textureSets_.erase(link);
    stillPictures_.erase(link);
    embeddedFiles_.insert_or_assign(link, std::move(records));
    pictureLinks_.insert(link);
  }
  // 2.
  loadedPictures_.clear();
  // 3. Other files join the embedded files; an existing key stays as it was.
  for (auto& [link, records] : loadedOtherFiles_) {
    otherFileLinks_.insert(link);
    // try_emplace leaves a link that is already embedded, such as a picture inserted just above,
    // with those records, and the other-file records are dropped. That link is still marked as an
    // other file, which Tables relies on.
    embeddedFiles_.try_emplace(link, std::move(records));
  }
  loadedOtherFiles_.clear();
  // 4. GUID pictures become GUID textures.
  for (auto& [guid, picture] : guidPictures_) {
    // GUID pictures are decoded now, unlike linked pictures. insert_or_assign replaces any earlier
    // texture made for the same GUID.
    guidTextures_.insert_or_assign(
        guid, cache_.Create(picture.picture.bytes, 1, "GUID picture " + ToUtf8(GuidToString(guid))));
  }
  // merge moves across only GUIDs not yet in writtenGuidPictures_, and the clear drops whatever
  // stayed behind.
  writtenGuidPictures_.merge(guidPictures_);
  guidPictures_.clear();
}

void DS_DocResManager::FillTextureSet(const FileLinkKey& link, TextureSet& set, const Records& records,
                                      const std::vector<float>* durations) {
  // Each record gives one texture, in order. The set takes the size and aspect of the last
  // texture.
  for (const EmbeddedFile& record : records) set.textures.push_back(TextureFromRecord(record));
  if (!set.textures.empty()) {
    const TextureRef& last = set.textures.back();
    set.width = last.width;
    set.height = last.height;
    set.aspect = last.aspect;
  }
  // A single record is a still picture and gets no durations. When a set of several frames has a
  // duration count that does not match, this is reported and then mended by DurationsForFrames.
  if (records.size() > 1) {
    if (durations == nullptr || durations->size() != records.size()) {
      Report(Describe(link) + ": " + std::to_string(records.size()) + " frames but " +
             std::to_string(durations == nullptr ? 0 : durations->size()) + " durations");
    }
    set.durations = DurationsForFrames(durations == nullptr ? std::vector<float>{} : *durations, records.size());
  }
}

TextureRef DS_DocResManager::TextureFromRecord(const EmbeddedFile& record) {
  // 1. A named record is a disk file: only its embedded bytes count.
  if (!record.name.empty()) {
    // Embedded bytes are decoded before any lookup by name, so they take precedence over a cached
    // disk texture of the same name.
    if (record.HasBytes()) return cache_.Create(record.bytes, 1, Describe(record));
    if (const TextureRef* cached = cache_.FindFileTexture(record.name)) return *cached;
    if (diskPictures_ == DiskPictures::ReadUpright) {
      // The texture, or the empty one that DiskPictureTexture returns on failure, is stored under
      // the name.
      return cache_.StoreFileTexture(record.name, DiskPictureTexture(record.name));
    }
    Report(Describe(record) + ": not embedded, and disk files are never read");
    // An empty texture is stored under the name, so a later request for this name finds it cached.
    return cache_.StoreFileTexture(record.name, TextureRef{});
  }
  // 2. A module resource: from the module when it holds the picture, else from
  // the record's own bytes.
  const res::ResourceModule* module = cache_.Module(record.moduleName);
  if (module != nullptr) {
    if (const TextureRef* cached = cache_.FindModuleTexture(*module, record.resourceId)) return *cached;
    std::optional<TextureRef> texture;
    // A negative id names no resource, so the module is not searched.
    const auto bytes = record.resourceId >= 0
                           ? module->Find(res::DdsType(), static_cast<std::uint32_t>(record.resourceId))
                           : std::nullopt;
    if (bytes) texture = cache_.TryCreate(*bytes, 1, Describe(record) + " (from the module)");
    // The embedded bytes are the fallback when the module lacks the picture or its bytes fail to
    // decode.
    if (!texture && record.HasBytes()) texture = cache_.TryCreate(record.bytes, 1, Describe(record));
    // This reports only when neither source had bytes. A decode failure is left to TryCreate.
    if (!bytes && !record.HasBytes()) Report(Describe(record) + ": neither in the module nor embedded");
    // The result is stored per module and id even when it is empty.
    return cache_.StoreModuleTexture(*module, record.resourceId, texture.value_or(TextureRef{}));
  }
  // When no module is loaded under that name, textures are cached by module name and id instead.
  if (const TextureRef* cached = cache_.FindFallbackTexture(record.moduleName, record.resourceId)) return *cached;
  TextureRef texture;
  if (record.HasBytes()) {
    texture = cache_.Create(record.bytes, 1, Describe(record));
  } else {
    Report(Describe(record) + ": the module is missing and nothing is embedded");
  }
  return cache_.StoreFallbackTexture(record.moduleName, record.resourceId, std::move(texture));
}

TextureRef DS_DocResManager::DiskPictureTexture(const ds_string& path) {
  const std::string what = "picture \"" + DiagnosticText(path) + "\"";
  // The file is read up to a size cap. A file that is missing, unreadable or too big is reported
  // and gives an empty texture.
  const auto bytes = ReadRegularFile(std::filesystem::path(ToUtf8(path)), kMaxDiskPictureBytes);
  if (!bytes) {
    Report(what + ": " + bytes.error());
    return {};
  }
  // The JPEG EXIF orientation is passed so the texture is made upright.
  return cache_.Create(*bytes, 1, what, JpegExifOrientation(*bytes));
}

EmbeddedFile DS_DocResManager::RecordFromLink(const FileLinkKey& link) {
  EmbeddedFile record;
  record.moduleName = link.path;
  // A stamp that cannot be a resource id names no resource.
  const auto id = res::ResourceIdFromStamp(link.stamp);
  // -1 marks no resource. TextureFromRecord and ModuleRecord both skip the module search for it.
  record.resourceId = id ? std::int32_t{*id} : -1;
  return record;
}

TextureSet& DS_DocResManager::EmbeddedTextureSet(const FileLinkKey& link) {
  // operator[] makes an empty set for a new link. The reference it returns is the one that the
  // callers go on to fill.
  TextureSet& set = textureSets_[link];
  // A set is filled from records only once, and only for picture links. Any other link returns the
  // set as it stands, for GetTextureSet or GetModuleTextureSet to fill.
  if (!set.textures.empty() || !pictureLinks_.contains(link)) return set;
  const auto records = embeddedFiles_.find(link);
  if (records == embeddedFiles_.end()) return set;
  const auto durations = frameDurations_.find(link);
  FillTextureSet(link, set, records->second, durations == frameDurations_.end() ? nullptr : &durations->second);
  return set;
}

const StillPicture* DS_DocResManager::FindStillPicture(const FileLinkKey& link) {
  auto found = stillPictures_.find(link);
  // The result is cached even when it is empty, so a link with no still picture is resolved once
  // until the link's records change.
  if (found == stillPictures_.end()) found = stillPictures_.emplace(link, ReadStillPicture(link)).first;
  return found->second ? &*found->second : nullptr;
}

std::optional<StillPicture> DS_DocResManager::ReadStillPicture(const FileLinkKey& link) const {
  // An embedded picture link never falls back to the disk, even when its records do not make a
  // still picture.
  if (pictureLinks_.contains(link)) return EmbeddedStillPicture(link);
  // The disk is read only in ReadUpright mode, and never for a module link or for an empty path.
  if (diskPictures_ == DiskPictures::ReadUpright && !link.path.empty() && LinkExtension(link.path) != kDllExtension) {
    return DiskStillPicture(link);
  }
  return std::nullopt;
}

std::optional<StillPicture> DS_DocResManager::EmbeddedStillPicture(const FileLinkKey& link) const {
  const auto records = embeddedFiles_.find(link);
  // Only a one-record set is a still picture. A set of several frames is shown through its texture
  // set.
  if (records == embeddedFiles_.end() || records->second.size() != 1) return std::nullopt;
  const EmbeddedFile& record = records->second.front();
  // A record naming a module resource is taken from the module first.
  if (record.name.empty() || !record.HasBytes()) return std::nullopt;
  const auto size = ReadImageSize(record.bytes);
  // Bytes whose size cannot be read give no still picture rather than a wrong size.
  if (!size) return std::nullopt;
  // The worker shares the record's bytes: they stay whole if the store goes first.
  return StillPicture{*size, ExifOrientation::AsStored,
                      [bytes = record.bytes]() -> Expected<SharedBytes> { return bytes; }};
}

std::optional<StillPicture> DS_DocResManager::DiskStillPicture(const FileLinkKey& link) const {
  const std::filesystem::path path(ToUtf8(link.path));
  // Most headers fit the first step; a folder of hundreds of photos is read
  // for its sizes at every start.
  Expected<std::vector<std::uint8_t>> start = Error{"not read"};
  Expected<ImageSize> stored = Error{"not read"};
  // The first read takes a quarter of the header budget. A second read of the full budget follows
  // only when the size was not found and the first read came back full.
  for (const std::size_t count : {kDiskPictureHeaderBytes / 4, kDiskPictureHeaderBytes}) {
    start = ReadRegularFileStart(path, count);
    if (!start) return std::nullopt;
    stored = ReadImageSize(*start);
    // A short read means the whole file is already in hand, so a larger read would find nothing
    // more.
    if (stored || start->size() < count) break;
  }
  if (!stored) return std::nullopt;
  const ExifOrientation orientation = JpegExifOrientation(*start);
  // A picture stored 4000 × 3000 with a side-swapping orientation is reported as 3000 × 4000, the
  // size it is shown at.
  const ImageSize shown = SwapsSides(orientation) ? ImageSize{stored->height, stored->width} : *stored;
  // The loader holds only the path. It reads the whole file, with the size cap, each time it is
  // called.
  return StillPicture{shown, orientation, [path]() -> Expected<SharedBytes> {
                        auto bytes = ReadRegularFile(path, kMaxDiskPictureBytes);
                        if (!bytes) return Error{bytes.error()};
                        return SharedBytes(std::move(*bytes));
                      }};
}

// Resolves a link in order: the embedded set, then a module or program resource, then a disk file
// in ReadUpright mode. Steps 2 and 3 fill the cached set, so the next call returns at step 1.
const TextureSet& DS_DocResManager::GetTextureSet(const FileLinkKey& link) {
  TextureSet& set = EmbeddedTextureSet(link);
  // 1.
  if (!set.textures.empty()) return set;
  // 2. A module resource, or one of the program's own.
  if (link.path.empty() || LinkExtension(link.path) == kDllExtension) {
    EmbeddedFile record = RecordFromLink(link);
    set.textures.push_back(TextureFromRecord(record));
    set.width = set.textures.back().width;
    set.height = set.textures.back().height;
    set.aspect = set.textures.back().aspect;
    // The record made from the link is kept under the link next to its set.
    embeddedFiles_[link].push_back(std::move(record));
    return set;
  }
  // 3. A disk file that was not embedded: read only for a folder show.
  if (diskPictures_ == DiskPictures::ReadUpright) {
    EmbeddedFile record;
    record.name = link.path;
    set.textures.push_back(TextureFromRecord(record));
    set.width = set.textures.back().width;
    set.height = set.textures.back().height;
    set.aspect = set.textures.back().aspect;
    embeddedFiles_[link].push_back(std::move(record));
    return set;
  }
  // try_emplace succeeds only for a link with no entry yet, so the empty entry it adds keeps later
  // calls from reporting again.
  if (embeddedFiles_.try_emplace(link).second) {
    Report(Describe(link) + ": a disk file that the project does not embed; it is never read");
  }
  return set;
}

// Builds an animated set from a frame container in a module. The container is a resource holding
// the frame durations followed by the frame records.
const TextureSet& DS_DocResManager::GetModuleTextureSet(const FileLinkKey& link) {
  TextureSet& set = EmbeddedTextureSet(link);
  if (!set.textures.empty()) return set;
  const res::ResourceModule* module = cache_.Module(link.path);
  const auto id = res::ResourceIdFromStamp(link.stamp);
  const auto bytes = module != nullptr && id ? module->Find(res::DdsType(), *id) : std::nullopt;
  if (!bytes) {
    Report(Describe(link) + ": no frame container in the module");
    return set;
  }
  // The frame container: n durations, then k file records.
  ResourceBuffer buffer(*bytes);
  std::uint32_t count = 0;
  std::vector<std::uint32_t> durationBits;
  // When the count cannot be read, count stays 0 and there are no durations.
  if (buffer.ReadULong(count)) buffer.ReadULongArray(durationBits, count);
  std::vector<float> durations;
  for (const std::uint32_t bits : durationBits) {
    // A duration that is not finite would stop the animation or spin it: the default instead.
    const float seconds = std::bit_cast<float>(bits);
    durations.push_back(std::isfinite(seconds) ? seconds : kDefaultFrameSeconds);
  }
  std::uint32_t records = 0;
  buffer.ReadULong(records);
  Records list;
  // The loop stops at the first overrun. A record that fails to read is skipped, and the loop goes
  // on to the next.
  for (std::uint32_t r = 0; r < records && !buffer.OverrunOffset(); ++r) {
    EmbeddedFile record;
    if (buffer.ReadFileRecord(record)) list.push_back(std::move(record));
  }
  // A container that is cut short still yields the frames read before the cut.
  if (buffer.OverrunOffset()) Report(Describe(link) + ": the frame container is cut short");

  // The set is rebuilt from empty, so nothing from an earlier attempt stays in it.
  set = TextureSet{};
  for (const EmbeddedFile& record : list) set.textures.push_back(TextureFromRecord(record));
  if (!set.textures.empty()) {
    set.width = set.textures.back().width;
    set.height = set.textures.back().height;
    set.aspect = set.textures.back().aspect;
    // Durations are matched to the textures made, so 3 durations and 5 records give 5 durations,
    // the last one repeated.
    set.durations = DurationsForFrames(std::move(durations), set.textures.size());
  }
  // The parsed records replace the link's entry.
  embeddedFiles_.insert_or_assign(link, std::move(list));
  return set;
}

EmbeddedFile DS_DocResManager::ModuleRecord(const FileLinkKey& link, const res::ResourceType& type) {
  EmbeddedFile record = RecordFromLink(link);
  const res::ResourceModule* module = cache_.Module(link.path);
  // The module is searched only when it is loaded and the id is valid.
  const auto bytes = module != nullptr && record.resourceId >= 0
                         ? module->Find(type, static_cast<std::uint32_t>(record.resourceId))
                         : std::nullopt;
  if (bytes) {
    // The bytes are copied into the record, so it can be used from then on like an embedded one.
    record.bytes.assign(bytes->begin(), bytes->end());
  } else {
    // On a miss the report is given and the record is returned without bytes.
    Report(Describe(link) + ": nothing embedded and no " + type.Describe() + " resource in the module");
  }
  return record;
}

const DS_DocResManager::Records& DS_DocResManager::GetFileRecords(const FileLinkKey& link) {
  Records& records = embeddedFiles_[link];
  // Only an empty entry for a module link is filled from the module. The record added, with or
  // without bytes, keeps the entry from being empty, so the module is searched once.
  if (records.empty() && LinkExtension(link.path) == kDllExtension) {
    records.push_back(ModuleRecord(link, res::DdsType()));
  }
  return records;
}

const MeshData& DS_DocResManager::GetMesh(const FileLinkKey& link, std::size_t stride) {
  // A mesh counts as made when it has vertices. A failed link is remembered in failedMeshes_, so
  // it is reported only once.
  MeshData& mesh = meshes_[link];
  // 1.
  if (mesh.vertexCount > 0 || failedMeshes_.contains(link)) return mesh;
  // 2.
  const Records& records = GetFileRecords(link);
  // 3.
  const auto fail = [&](const std::string& why) -> const MeshData& {
    Report("mesh " + Describe(link) + ": " + why);
    failedMeshes_.insert(link);
    return mesh;
  };
  if (records.empty() || !records.front().HasBytes()) return fail("nothing embedded");
  // Only the first record is read, as the bytes LoadXMesh expects.
  const auto geometry = LoadXMesh(records.front().bytes);
  if (!geometry) return fail(geometry.error());
  auto made = cache_.Device().CreateMesh(*geometry, stride);
  if (!made) return fail(made.error());
  mesh = std::move(*made);
  return mesh;
}

// Unlike GetMesh this caches nothing: each call with embedded bytes builds new buffers. Only a
// module record with no bytes goes through GetMesh and its cache.
MeshData DS_DocResManager::MeshFromRecord(const EmbeddedFile& record, std::size_t stride) {
  if (!record.HasBytes()) {
    if (record.name.empty() && LinkExtension(record.moduleName) == kDllExtension) {
      return GetMesh(FileLinkKey{record.moduleName, record.resourceId}, stride);
    }
    Report("mesh " + Describe(record) + ": nothing embedded");
    return {};
  }
  const auto geometry = LoadXMesh(record.bytes);
  if (!geometry) {
    Report("mesh " + Describe(record) + ": " + geometry.error());
    return {};
  }
  auto made = cache_.Device().CreateMesh(*geometry, stride);
  if (!made) {
    Report("mesh " + Describe(record) + ": " + made.error());
    return {};
  }
  return std::move(*made);
}

std::shared_ptr<gpu::Effect> DS_DocResManager::GetEffect(const FileLinkKey& link) {
  // 1. Made before (or failed before: the diagnostic was given then).
  if (const auto found = effects_.find(link); found != effects_.end()) return found->second;
  // 2.
  Records& records = embeddedFiles_[link];
  // Module effects are looked up under the number type kRtRcdata, while pictures and meshes use
  // DdsType.
  if (records.empty() && LinkExtension(link.path) == kDllExtension) {
    records.push_back(ModuleRecord(link, res::ResourceType::Number(res::kRtRcdata)));
  }
  // 3.
  std::shared_ptr<gpu::Effect> effect;
  // The last record is the effect, whereas a mesh reads the first.
  if (records.empty() || !records.back().HasBytes()) {
    Report("effect " + Describe(link) + ": nothing embedded");
  } else {
    effect = MakeEffect(link, records.back());
  }
  // A failed effect is stored as null, so step 1 returns it later without a second report.
  effects_.emplace(link, effect);
  return effect;
}

std::shared_ptr<gpu::Effect> DS_DocResManager::MakeEffect(const FileLinkKey& link, const EmbeddedFile& record) {
  std::span<const std::uint8_t> bytes = record.bytes;
  std::string source = "embedded";
  // Bytes compiled for another system are replaced by the module's resource with the same id, when
  // that resource is one of ours.
  if (!IsOurEffectFile(bytes)) {
    // An effect compiled for another system: ours of the same module and id.
    const ds_string& moduleName = record.moduleName.empty() ? link.path : record.moduleName;
    const std::int64_t id = record.moduleName.empty() ? link.stamp : record.resourceId;
    const res::ResourceModule* module = moduleName.empty() ? nullptr : cache_.Module(moduleName);
    const auto resourceId = res::ResourceIdFromStamp(id);
    const auto stock = module != nullptr && resourceId
                           ? module->Find(res::ResourceType::Number(res::kRtRcdata), *resourceId)
                           : std::nullopt;
    // The stock resource must pass the same check, or the effect is null.
    if (!stock || !IsOurEffectFile(*stock)) {
      Report("effect " + Describe(link) + ": its bytes are not an effect file of ours, and the module \"" +
             DiagnosticText(moduleName) + "\" has none for id " + std::to_string(id));
      return nullptr;
    }
    bytes = *stock;
    source = "stock";
  }
  auto made = cache_.Device().CreateEffect(bytes);
  if (!made) {
    Report("effect " + Describe(link) + " (" + source + "): " + made.error());
    return nullptr;
  }
  return *made;
}

// An unknown GUID gives an empty texture, and nothing is made here.
TextureRef DS_DocResManager::GetGuidTexture(const Guid& guid) const {
  const auto found = guidTextures_.find(guid);
  return found == guidTextures_.end() ? TextureRef{} : found->second;
}

FileLinkKey DS_DocResManager::LinkFromEmbedded(const EmbeddedFile& record) {
  // A single record is a one-frame set, so the empty duration list is never stored.
  return LinkFromFrames(Records{record}, {});
}

FileLinkKey DS_DocResManager::LinkFromFrames(const Records& records, const std::vector<float>& durations) {
  if (records.empty()) {
    // No frame to link: a link that resolves to nothing (an empty path would
    // name a resource of the program itself).
    return FileLinkKey{u"(no frames)", LinkFromRecord(EmbeddedFile{}).stamp};
  }
  // The link is derived from the first record. Records that map to the link of an earlier set
  // replace that set's records and textures.
  FileLinkKey link = LinkFromRecord(records.front());
  embeddedFiles_.insert_or_assign(link, records);
  // The cached still picture is dropped, so the next request reads the new records.
  stillPictures_.erase(link);
  if (records.size() > 1) frameDurations_.insert_or_assign(link, durations);
  TextureSet& set = textureSets_[link];
  set = TextureSet{};
  FillTextureSet(link, set, records, records.size() > 1 ? &durations : nullptr);
  pictureLinks_.insert(link);
  return link;
}

// Effect entries that are null, from failed loads, are skipped in both DeviceLost and DeviceReset.
void DS_DocResManager::DeviceLost() {
  for (auto& [link, effect] : effects_) {
    if (effect) cache_.Device().EffectLost(*effect);
  }
}

void DS_DocResManager::DeviceReset() {
  for (auto& [link, effect] : effects_) {
    if (effect) cache_.Device().EffectReset(*effect);
  }
}

// Writes the current version. WriteVersion can write an older version, which leaves out the tables
// that version lacks.
void DS_DocResManager::Write(DS_IOF_Virtual& stream) const { WriteVersion(stream, kVersion); }

void DS_DocResManager::WriteVersion(DS_IOF_Virtual& stream, std::uint32_t version) const {
  WriteItemHeader(stream, kClassName, version);
  WriteTables(stream, Tables(), version);
}

// The tables are rebuilt from the live maps. An embedded entry that is neither a picture link nor
// an other-file link, such as module or disk records added on request, is not written.
StoredTables DS_DocResManager::Tables() const {
  StoredTables tables;
  // Pictures and other files: the embedded entries read as such. A link read in
  // both tables holds the picture's records and is written as a picture only.
  for (const auto& [link, records] : embeddedFiles_) {
    if (pictureLinks_.contains(link)) {
      tables.pictures.push_back({link, records});
    } else if (otherFileLinks_.contains(link)) {
      tables.otherFiles.push_back({link, records});
    }
  }
  // Every duration list is written as it stands.
  for (const auto& [link, seconds] : frameDurations_) tables.durations.push_back({link, seconds});
  // GUID pictures are written from writtenGuidPictures_, which FinishLoading fills.
  for (const auto& [guid, picture] : writtenGuidPictures_) {
    tables.guidPictures.push_back({guid, picture.name, picture.flag, picture.picture});
  }
  return tables;
}

}  // namespace tl

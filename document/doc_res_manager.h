#pragma once
// DS_DocResManager: the document's resource store. Archived items hold file
// links; the store, read at the end of the project, maps links to embedded
// bytes and turns them into textures, meshes and effects on first request,
// falling back to resource modules (packs found by base name,
// doc_texture_cache.h) or to the program's own resources for links with
// nothing embedded.
//
//   auto store = DS_DocResManager::Read(reader, device, ModuleSource::Default());
//   screen.store = store.get();                        // each screen its own copy
//   const TextureSet& set = screen.store->GetTextureSet(link);
//   if (set.textures.empty() || !set.textures[0].texture) draw nothing;
//
// Archive form (after the item header; version 3 in shipped projects):
//   1. loaded pictures: n, then n × (link, k, k file records)
//   2. frame durations: n, then n × (link, k, k floats)
//   3. other files (version ≥ 2): n, then n × (link, k, k file records)
//   4. GUID pictures (version ≥ 3): n, then n × (GUID, name, flag, blob)
//
// Untrusted input: counts are never reserved for; a list stops at the first
// value that runs into the end of data. A record naming a disk file is never
// read from disk, unless the store was built for a show of a folder's photos
// (SetDiskPictures), which this program makes itself. Whatever fails to decode gives an empty texture, mesh or
// effect and one line on the diagnostic sink (standard error unless set)
// naming the link or record; nothing stops the show.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/embedded_file.h"
#include "archive/guid.h"
#include "archive/item.h"
#include "document/doc_res_device.h"
#include "document/doc_res_types.h"
#include "document/doc_texture_cache.h"
#include "document/file_link.h"
#include "document/still_picture.h"

namespace tl {

namespace gpu {
class Effect;
}

// The store's tables as the archive form holds them: every entry in stored
// order, nothing resolved. The store reads and writes its form through these,
// and tools build or inspect archives with them.
struct StoredTables {
  struct LinkRecords {
    FileLinkKey link;
    std::vector<EmbeddedFile> records;
  };
  struct LinkDurations {
    FileLinkKey link;
    std::vector<float> seconds;
  };
  struct GuidPicture {
    Guid guid;
    ds_string name;
    Flag flag;
    EmbeddedBlob picture;
  };

  std::vector<LinkRecords> pictures;      // loaded pictures: one record per frame
  std::vector<LinkDurations> durations;   // frame durations in seconds
  std::vector<LinkRecords> otherFiles;    // version >= 2
  std::vector<GuidPicture> guidPictures;  // version >= 3
};

class DS_DocResManager final : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 3;
  static constexpr char16_t kClassName[] = u"DS_DocResManager";

  using Diagnostic = DocTextureCache::Diagnostic;
  using Records = std::vector<EmbeddedFile>;

  // An empty store over `device`, finding modules through `modules`.
  DS_DocResManager(DocResDevice& device, ModuleSource modules, Diagnostic diagnostic = {});
  ~DS_DocResManager() override;

  // Reads the item header, the tables of that version, and runs the load steps.
  static std::unique_ptr<DS_DocResManager> Read(DS_IOF_Virtual& stream, DocResDevice& device, ModuleSource modules,
                                                Diagnostic diagnostic = {});
  // Reads the tables of `version` (the header already read) and runs the load steps.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);

  // Writes the header and the version-3 form; WriteVersion writes an older form
  // (leaving out the tables that it does not have).
  void Write(DS_IOF_Virtual& stream) const override;
  void WriteVersion(DS_IOF_Virtual& stream, std::uint32_t version) const;

  // The tables of `version` (the header already read). A table ends at the first
  // entry that runs into the end of data; nothing is reserved for a stored count.
  static StoredTables ReadTables(DS_IOF_Virtual& stream, std::uint32_t version);
  // The tables in the form of `version`, without the header; the tables that
  // form does not have are left out.
  static void WriteTables(DS_IOF_Virtual& stream, const StoredTables& tables, std::uint32_t version);
  // What Write writes: the embedded entries that were read as pictures or other
  // files (not those made while resolving), the durations and the GUID pictures.
  StoredTables Tables() const;

  // ---- Resolution ----
  // Embedded pictures are decoded at their first request, not at load.
  const TextureSet& GetTextureSet(const FileLinkKey& link);
  const TextureSet& GetModuleTextureSet(const FileLinkKey& link);
  const Records& GetFileRecords(const FileLinkKey& link);
  const MeshData& GetMesh(const FileLinkKey& link, std::size_t stride);
  // A mesh of its own from a record's bytes (a module resource without bytes:
  // the module's mesh); empty, with one diagnostic, when it cannot be made.
  MeshData MeshFromRecord(const EmbeddedFile& record, std::size_t stride);
  // The effect, shared with the store (one more reference for the caller); null
  // when it could not be made.
  std::shared_ptr<gpu::Effect> GetEffect(const FileLinkKey& link);
  TextureRef GetGuidTexture(const Guid& guid) const;
  FileLinkKey LinkFromEmbedded(const EmbeddedFile& record);
  FileLinkKey LinkFromFrames(const Records& records, const std::vector<float>& durations);
  void DeviceLost();
  void DeviceReset();
  TextureRef TextureFromRecord(const EmbeddedFile& record);
  // A link's picture when a scene may prepare it apart from the store
  // (picture_preparer.h): one embedded still picture of a disk file (a photo
  // of a project, shown as stored), or a picture file of a folder show read
  // from the disk on the worker (DiskPictures::ReadUpright, its size and
  // orientation from at most the first kDiskPictureHeaderBytes of the file). Null for
  // anything else (module pictures, animations, links with nothing embedded)
  // and for a picture whose header does not read: those go the store's way.
  // Valid as long as the store; the description's bytes outlive it.
  const StillPicture* FindStillPicture(const FileLinkKey& link);

  DocTextureCache& TextureCache() { return cache_; }

  // Pictures of links that name disk files: never read (a project), or read
  // when a scene asks for them, as regular files of at most
  // kMaxDiskPictureBytes, and turned upright by their EXIF orientation (the
  // photos of a folder show, whose links this program made).
  enum class DiskPictures { Never, ReadUpright };
  static constexpr std::size_t kMaxDiskPictureBytes = std::size_t{256} << 20;
  // Enough for a JPEG's header after large EXIF and colour profile segments.
  static constexpr std::size_t kDiskPictureHeaderBytes = std::size_t{256} << 10;
  void SetDiskPictures(DiskPictures policy) { diskPictures_ = policy; }

  // ---- Tables, for tests and tools ----
  const std::map<FileLinkKey, Records>& EmbeddedFiles() const { return embeddedFiles_; }
  const std::map<FileLinkKey, TextureSet>& TextureSets() const { return textureSets_; }
  const std::map<FileLinkKey, std::vector<float>>& FrameDurations() const { return frameDurations_; }
  std::size_t GuidTextureCount() const { return guidTextures_.size(); }

 private:
  struct GuidPicture {
    ds_string name;
    Flag flag;
    EmbeddedBlob picture;
  };

  void FinishLoading();
  // The texture of the picture file at `path`, read now (DiskPictures::ReadUpright).
  TextureRef DiskPictureTexture(const ds_string& path);
  // The still picture of FindStillPicture, read anew.
  std::optional<StillPicture> ReadStillPicture(const FileLinkKey& link) const;
  std::optional<StillPicture> EmbeddedStillPicture(const FileLinkKey& link) const;
  std::optional<StillPicture> DiskStillPicture(const FileLinkKey& link) const;
  // The link's set, made from its embedded picture records on first use.
  TextureSet& EmbeddedTextureSet(const FileLinkKey& link);
  void Report(const std::string& message) const { cache_.Report(message); }
  // Makes the set of `records` (and durations when there is more than one).
  void FillTextureSet(const FileLinkKey& link, TextureSet& set, const Records& records,
                      const std::vector<float>* durations);
  // A record naming module resource (link path, link stamp), as the resolution
  // steps make them for links with nothing embedded.
  static EmbeddedFile RecordFromLink(const FileLinkKey& link);
  // The module's resource of `type` for a ".dll" link, copied into a record.
  EmbeddedFile ModuleRecord(const FileLinkKey& link, const res::ResourceType& type);
  std::shared_ptr<gpu::Effect> MakeEffect(const FileLinkKey& link, const EmbeddedFile& record);

  DocTextureCache cache_;
  DiskPictures diskPictures_ = DiskPictures::Never;

  // The store's tables.
  std::map<FileLinkKey, Records> embeddedFiles_;
  std::map<FileLinkKey, TextureSet> textureSets_;
  std::map<FileLinkKey, std::vector<float>> frameDurations_;
  std::map<FileLinkKey, MeshData> meshes_;
  std::map<FileLinkKey, std::shared_ptr<gpu::Effect>> effects_;  // null: creation failed
  std::map<Guid, TextureRef> guidTextures_;
  // FindStillPicture's answers (nothing: the store's way), each header read once.
  std::map<FileLinkKey, std::optional<StillPicture>> stillPictures_;
  // Emptied at the end of loading.
  std::map<FileLinkKey, Records> loadedPictures_;
  std::map<FileLinkKey, Records> loadedOtherFiles_;
  std::map<Guid, GuidPicture> guidPictures_;

  // What Write needs after loading: which embedded entries are pictures and
  // which other files (entries made while resolving are not written), and the
  // GUID pictures' stored form.
  std::set<FileLinkKey> pictureLinks_;
  std::set<FileLinkKey> otherFileLinks_;
  std::map<Guid, GuidPicture> writtenGuidPictures_;
  // Meshes that failed, so that their diagnostic is given once.
  std::set<FileLinkKey> failedMeshes_;
};

}  // namespace tl

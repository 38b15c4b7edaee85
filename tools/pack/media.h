#pragma once
// The files a description names. PackInput reads them for `pack` (paths
// relative to the description's folder) and collects the problems found while
// reading a description; MediaOutput stands for where `dump` puts embedded
// bytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/ds_string.h"
#include "document/doc_res_manager.h"
#include "document/file_link.h"

namespace tl::pack {

class PackInput {
 public:
  explicit PackInput(std::filesystem::path description);

  const std::filesystem::path& Description() const { return description_; }

  // A problem of the description at `fieldPath` (e.g. "slides[1].scene.camera.zoom").
  void Error(const std::string& fieldPath, const std::string& message);
  // Each as "FILE: FIELD: what is wrong".
  const std::vector<std::string>& Errors() const { return errors_; }

  // The bytes of media file `name`; nothing (and an error) when it cannot be read.
  std::optional<std::vector<std::uint8_t>> ReadMedia(const std::string& name, const std::string& fieldPath);

  // A link field given as {"file": name}: the file is embedded (a picture in the
  // picture table, anything else among the other files) under a link made for
  // it by FinishLinks, once every explicit table entry is known.
  void EmbedAtLink(DS_FileLink3& link, const std::string& name, bool picture, const std::string& fieldPath);

  // Embeds the files named at link fields and sets those links. Each distinct
  // file gets the link (its file name, n): n counts the distinct files from 1
  // in the order the description first names them, skipping any link that an
  // explicit table entry already uses.
  void FinishLinks(StoredTables& tables);

 private:
  struct LinkedFile {
    std::filesystem::path resolved;
    bool picture = false;
    std::vector<std::uint8_t> bytes;
    std::vector<DS_FileLink3*> links;
  };

  std::optional<std::filesystem::path> Resolve(const std::string& name, const std::string& fieldPath);

  std::filesystem::path description_;
  std::filesystem::path folder_;
  std::vector<std::string> errors_;
  std::vector<LinkedFile> linkedFiles_;  // in order of first use
};

class MediaOutput {
 public:
  virtual ~MediaOutput() = default;
  // What the description names for `bytes`; `hint` is the name stored with them.
  virtual std::string Store(std::span<const std::uint8_t> bytes, const ds_string& hint) = 0;

 protected:
  MediaOutput() = default;
  MediaOutput(const MediaOutput&) = default;
  MediaOutput& operator=(const MediaOutput&) = default;
};

// Writes each block as a new file of `folder`, named by SafeMediaFileName.
class DumpMedia final : public MediaOutput {
 public:
  explicit DumpMedia(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::string Store(std::span<const std::uint8_t> bytes, const ds_string& hint) override;
  // The first file that could not be written, if any.
  const std::optional<std::string>& Failure() const { return failure_; }

 private:
  std::filesystem::path folder_;
  std::size_t count_ = 0;
  std::optional<std::string> failure_;
};

// Names each block by its size and a hash of its bytes, for comparing two
// descriptions without files.
class DigestMedia final : public MediaOutput {
 public:
  std::string Store(std::span<const std::uint8_t> bytes, const ds_string& hint) override;
};

// A plain file name for the `index`-th extracted file: "0007-" and the last
// part of `storedName` after any '/' or '\', reduced to letters, digits, '.',
// '-' and '_' (others become '_'), without leading dots, at most 60 characters
// ("file" when nothing is left). It never names a folder or leaves one.
std::string SafeMediaFileName(std::size_t index, const ds_string& storedName);

}  // namespace tl::pack

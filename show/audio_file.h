#pragma once
// DS_AudioFile: one background-music file of the slide show, carried with its
// authoring path and (usually) its bytes.

#include <cstdint>
#include <filesystem>

#include "archive/ds_string.h"
#include "archive/embedded_file.h"
#include "archive/item.h"

namespace tl {

class DS_AudioFile final : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 1;

  // Reads the fields (the header already read; every version reads the same).
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  // Makes the file playable from a path: a file already at the stored path is
  // used as it is (the embedded bytes are dropped); otherwise the bytes are
  // written into `folder`, which must be the process's own
  // (private_folder.h), under the stored path's file name, and the stored
  // path becomes that file's. A file of that name holding the same bytes is
  // used as it is: every screen's copy of a show plays the one file written
  // for the first. Other bytes go into a new file, made exclusively
  // ("name-1.ext" and so on). Nothing happens for a file without bytes, and
  // a failed write leaves the record as it was.
  void MakePlayable(const std::filesystem::path& folder);

  // The path the music player plays: the written file, or the stored path as
  // it stands (which a project may point anywhere; the player reads only a
  // regular file and checks its bytes before the mixer sees them).
  std::filesystem::path PlayablePath() const;

  ds_string label;    // playback ignores it
  EmbeddedBlob file;  // name: the path on the authoring machine
};

// The file name an embedded file is written under: the stored path's part after
// its last separator without control characters, a plain name (never a
// folder, "." or "..").
std::string PlayableFileName(const ds_string& storedPath);

}  // namespace tl

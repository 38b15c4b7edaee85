#include "layers/base/base_sprite_prop.h"

namespace tl {

namespace {

// The counted lists of version 1 archives. The count comes from the archive:
// nothing is reserved for it, and reading stops at the first fault of the
// stream, so a damaged count costs no more than the bytes really present.
void ReadLegacyFiles(DS_IOF_Virtual& stream, std::vector<EmbeddedFile>& files) {
  std::uint32_t count = 0;
  stream.ReadULong(count);
  files.clear();
  for (std::uint32_t i = 0; i < count && !stream.Fault(); ++i) {
    EmbeddedFile record;
    stream.ReadFileRecord(record);
    if (stream.Fault()) break;
    files.push_back(std::move(record));
  }
}

void ReadLegacyDurations(DS_IOF_Virtual& stream, std::vector<float>& durations) {
  std::uint32_t count = 0;
  stream.ReadULong(count);
  durations.clear();
  for (std::uint32_t i = 0; i < count && !stream.Fault(); ++i) {
    float duration = 0.0f;
    stream.ReadFloat(duration);
    if (stream.Fault()) break;
    durations.push_back(duration);
  }
}

}  // namespace

DS_BaseSpriteProp::DS_BaseSpriteProp() {
  count.SetValue(1);
  transparency.SetScaleAndOffset(kTransparencyScale, kTransparencyOffset);
  color.SetValue(kDefaultColor);
}

void DS_BaseSpriteProp::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  DS_ViewObjCtrl::ReadLevel(stream);
  count.ReadRaw(stream);
  if (version < 3) speed.ReadRaw(stream);
  size.ReadRaw(stream);
  transparency.ReadAndSet(stream);
  blendMode.ReadRaw(stream);
  color.ReadRaw(stream);
  stream.ReadFloat(fadeSpeed);
  stream.ReadFloat(fadeMin);
  stream.ReadFloat(fadeMax);
  stream.ReadFloat(sizeMin);
  stream.ReadFloat(sizeMax);
  if (version == 1) {
    ReadLegacyFiles(stream, legacyFiles);
    stream.ReadFileRecord(legacyFile);
  } else {
    spriteImage.ReadRaw(stream);
    overlayImage.ReadRaw(stream);
  }
  stream.ReadUInt(reservedCount);
  stream.ReadFloat(reservedRate);
  stream.ReadUInt(stripFrames);
  stream.ReadFloat(stripRate);
  stream.ReadBool(stripEnabled);
  if (version == 1) {
    ReadLegacyDurations(stream, legacyFrameDurations);
    return;
  }
  if (version >= 4) stream.ReadInt(imageMode);
  if (version >= 5) {
    flipV.ReadRaw(stream);
    flipH.ReadRaw(stream);
  }
  if (version >= 6) redrawOnFrameChangeOnly.ReadRaw(stream);
}

void DS_BaseSpriteProp::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_BaseSpriteProp::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_ViewObjCtrl::WriteLevel(stream);
  count.Write(stream);
  size.Write(stream);
  transparency.Write(stream);
  blendMode.Write(stream);
  color.Write(stream);
  stream.WriteFloat(fadeSpeed);
  stream.WriteFloat(fadeMin);
  stream.WriteFloat(fadeMax);
  stream.WriteFloat(sizeMin);
  stream.WriteFloat(sizeMax);
  spriteImage.Write(stream);
  overlayImage.Write(stream);
  stream.WriteUInt(reservedCount);
  stream.WriteFloat(reservedRate);
  stream.WriteUInt(stripFrames);
  stream.WriteFloat(stripRate);
  stream.WriteBool(stripEnabled);
  stream.WriteInt(imageMode);
  flipV.Write(stream);
  flipH.Write(stream);
  redrawOnFrameChangeOnly.Write(stream);
}

void DS_BaseSpriteProp::InitParticle(ParticleRecord& /*particle*/) {}

void DS_BaseSpriteProp::MoveParticle(ParticleRecord& /*particle*/) {}

std::uint32_t DS_BaseSpriteProp::NextStripFrame(std::uint32_t index) const {
  if (stripFrames == 0) return 0;
  return (index + 1) % stripFrames;
}

}  // namespace tl

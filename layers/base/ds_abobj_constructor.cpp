#include "layers/base/ds_abobj_constructor.h"

#include "archive/factory.h"
#include "layers/base/ds_abobj.h"

namespace tl {

void DS_ABObj_Constructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) { stream.ReadString(name); }

void DS_ABObj_Constructor::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_ABObj_Constructor::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  stream.WriteString(name);
}

std::unique_ptr<DS_ABObj_Constructor> ReadLayer(DS_IOF_Virtual& stream) {
  return ReadRegistered(stream, LayerRegistry());
}

}  // namespace tl

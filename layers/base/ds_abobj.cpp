#include "layers/base/ds_abobj.h"

#include <utility>

#include "layers/base/ds_abobj_constructor.h"

namespace tl {

DS_ABObj::DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> layerCopy) : layer(std::move(layerCopy)) {}

DS_ABObj::~DS_ABObj() = default;

}  // namespace tl

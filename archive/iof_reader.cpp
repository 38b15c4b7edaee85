#include "archive/iof_reader.h"

namespace tl {

void DS_IOF_R<ResourceBuffer>::ReadPoint(Point& out) {
  // One read of both halves: a point cut after x must not keep a new x.
  std::int32_t xy[2] = {};
  const bool delivered = buffer_->Read(xy, sizeof xy);
  if (delivered) out = Point{xy[0], xy[1]};
  Note(delivered);
}

void DS_IOF_R<ResourceBuffer>::Note(bool delivered) {
  if (delivered || fault_) return;
  fault_ = ReadFault{ReadFault::Kind::EndOfData, buffer_->OverrunOffset().value_or(buffer_->Offset()), currentItem_};
}

void DS_IOF_R<ResourceBuffer>::ReportUnknownClass(const ds_string& className) {
  if (fault_) return;
  fault_ = ReadFault{ReadFault::Kind::UnknownClass, buffer_->Offset(), className};
}

std::string DescribeFault(const ReadFault& fault) {
  const std::string item = ToUtf8(fault.item);
  const std::string offset = std::to_string(fault.offset);
  if (fault.kind == ReadFault::Kind::UnknownClass) {
    return "unknown class name \"" + item + "\" at offset " + offset;
  }
  return "the data ends at offset " + offset + (item.empty() ? "" : " inside \"" + item + "\"");
}

}  // namespace tl

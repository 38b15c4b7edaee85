#include "archive/iof_reader.h"

#include <cmath>
#include <cstdio>

namespace tl {
namespace {

// A damaged project may hold thousands; the first few say enough.
constexpr std::uint32_t kListedNonFinite = 8;

}  // namespace

void DS_IOF_R<ResourceBuffer>::ReadFloat(float& out) {
  const std::uint64_t offset = buffer_->Offset();
  float value = 0;
  const bool delivered = buffer_->Read(&value, sizeof value);
  Note(delivered);
  if (!delivered) return;
  // Nothing downstream expects a NaN or an infinity: one turns a whole frame
  // white. The field keeps the default it holds before reading.
  if (nonFinite_ == NonFiniteFloats::UseDefault && !std::isfinite(value)) {
    ReportNonFinite(value, offset);
    return;
  }
  out = value;
}

void DS_IOF_R<ResourceBuffer>::ReportNonFinite(float value, std::uint64_t offset) {
  ++nonFiniteCount_;
  if (nonFiniteCount_ > kListedNonFinite + 1) return;
  if (nonFiniteCount_ == kListedNonFinite + 1) {
    std::fprintf(stderr, "tessaloom: further numbers that are not finite are not listed\n");
    return;
  }
  const char* what = std::isnan(value) ? "NaN" : value > 0 ? "+infinity" : "-infinity";
  const std::string item = DiagnosticText(currentItem_);
  std::fprintf(stderr, "tessaloom: a stored number is %s at offset %llu%s%s%s; the default is kept\n", what,
               static_cast<unsigned long long>(offset), item.empty() ? "" : " inside \"", item.c_str(),
               item.empty() ? "" : "\"");
}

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
  const std::string item = DiagnosticText(fault.item);
  const std::string offset = std::to_string(fault.offset);
  if (fault.kind == ReadFault::Kind::UnknownClass) {
    return "unknown class name \"" + item + "\" at offset " + offset;
  }
  return "the data ends at offset " + offset + (item.empty() ? "" : " inside \"" + item + "\"");
}

}  // namespace tl

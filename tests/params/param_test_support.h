#pragma once
// Helpers of the parameter tests: archive bytes written and read back through the
// real writer and reader, and a control that counts its calls.

#include <cstdint>
#include <functional>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "params/media_control.h"
#include "params/media_param.h"

namespace tl::test {

inline std::vector<std::uint8_t> WriteArchive(const std::function<void(DS_IOF_Virtual&)>& write) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  write(writer);
  return sink.Take();
}

inline void ReadArchive(const std::vector<std::uint8_t>& bytes, const std::function<void(DS_IOF_Virtual&)>& read) {
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  read(reader);
}

// Counts its Update calls.
class CountingControl final : public MediaControlT<MediaParam> {
 public:
  explicit CountingControl(MediaParam& param) { AttachTo(param); }
  void Update() override { ++calls_; }
  std::size_t Calls() const { return calls_; }

 private:
  std::size_t calls_ = 0;
};

}  // namespace tl::test

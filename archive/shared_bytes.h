#pragma once
// SharedBytes: a byte block that copies share instead of duplicating. An
// embedded picture of a few megabytes is held once however many owners copy
// its record, and a decode on another thread can keep the bytes it reads
// alive after the record that held them is gone.
//
//   SharedBytes bytes = std::move(vector);          // takes the vector over
//   std::span<const std::uint8_t> view = bytes;     // reads like a vector
//   auto held = bytes.Share();                      // owned by the worker too
//
// The bytes never change once made: replacing them (assignment, assign) makes
// a new block, and owners of the old one keep it unchanged.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tl {

class SharedBytes {
 public:
  using Block = std::vector<std::uint8_t>;

  SharedBytes() = default;
  SharedBytes(Block bytes) : block_(bytes.empty() ? nullptr : std::make_shared<const Block>(std::move(bytes))) {}
  SharedBytes(std::initializer_list<std::uint8_t> bytes) : SharedBytes(Block(bytes)) {}

  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    *this = SharedBytes(Block(first, last));
  }

  const std::uint8_t* data() const { return Get().data(); }
  std::size_t size() const { return Get().size(); }
  bool empty() const { return size() == 0; }
  Block::const_iterator begin() const { return Get().begin(); }
  Block::const_iterator end() const { return Get().end(); }
  std::uint8_t operator[](std::size_t index) const { return Get()[index]; }

  // A contiguous range, so std::span takes it as it is.
  operator const Block&() const { return Get(); }

  // The block itself, for an owner that must outlive this value (null when empty).
  std::shared_ptr<const Block> Share() const { return block_; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) { return a.Get() == b.Get(); }

 private:
  const Block& Get() const {
    static const Block kEmpty;
    return block_ ? *block_ : kEmpty;
  }

  std::shared_ptr<const Block> block_;
};

}  // namespace tl

#pragma once
// SharedBytes: a byte block that copies share instead of duplicating. An
// embedded picture of a few megabytes is held once however many owners copy
// its record; it may be a piece of a larger block (the project archive it was
// read from) that it keeps alive; and a decode on another thread can keep the
// bytes it reads alive after the record that held them is gone.
//
//   SharedBytes bytes = std::move(vector);           // takes the vector over
//   SharedBytes piece(archiveOwner, archive.subspan(at, size));  // no copy
//   std::span<const std::uint8_t> view = bytes;      // reads like a vector
//
// The bytes never change once made: replacing them (assignment, assign) makes
// a new block, and owners of the old one keep it unchanged.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace tl {

class SharedBytes {
 public:
  using Block = std::vector<std::uint8_t>;

  SharedBytes() = default;
  SharedBytes(Block bytes) : SharedBytes(Own(std::make_shared<const Block>(std::move(bytes)))) {}
  SharedBytes(std::initializer_list<std::uint8_t> bytes) : SharedBytes(Own(std::make_shared<const Block>(bytes))) {}
  // `view`, which stays valid as long as `owner` lives.
  SharedBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> view)
      : owner_(view.empty() ? nullptr : std::move(owner)), view_(owner_ ? view : std::span<const std::uint8_t>()) {}

  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    *this = Own(std::make_shared<const Block>(first, last));
  }

  const std::uint8_t* data() const { return view_.data(); }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const std::uint8_t* begin() const { return view_.data(); }
  const std::uint8_t* end() const { return view_.data() + view_.size(); }
  std::uint8_t operator[](std::size_t index) const { return view_[index]; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    return std::ranges::equal(a.view_, b.view_);
  }

 private:
  static SharedBytes Own(std::shared_ptr<const Block> block) {
    const std::span<const std::uint8_t> view(*block);
    return SharedBytes(std::move(block), view);
  }

  std::shared_ptr<const void> owner_;
  std::span<const std::uint8_t> view_;
};

}  // namespace tl

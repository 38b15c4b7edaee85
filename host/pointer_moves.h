#pragma once
// PointerMoves: how a full-screen saver counts the pointer's moves. A report
// at the position of the one before is no move; the sixth move and every one
// after it end the saver (the first few may be the pointer settling or the
// desktop placing it, not the user).

#include <cstdint>

namespace tl {

class PointerMoves {
 public:
  static constexpr std::uint32_t kMovesThatEnd = 6;

  // The pointer reported at (x, y); true when that is a move that ends the saver.
  bool Report(int x, int y) {
    if (x == lastX_ && y == lastY_) return false;
    ++count_;
    lastX_ = x;
    lastY_ = y;
    return count_ >= kMovesThatEnd;
  }
  // Counts from 0 again; a report at the last position is still no move.
  void Forget() { count_ = 0; }
  std::uint32_t Count() const { return count_; }

 private:
  std::uint32_t count_ = 0;
  int lastX_ = -1;
  int lastY_ = -1;
};

}  // namespace tl

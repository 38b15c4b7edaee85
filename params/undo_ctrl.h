#pragma once
// UndoCtrl: the undo control that a parameter embeds as its first control. It
// mirrors the parameter's value and keeps the authoring tool's undo history of up
// to kMaxHistory values. Playback only lets it mirror the value.
//
// UndoCtrlOf<T, P> is the shared implementation for a parameter P whose value is a
// T; P provides Value(), SetValue(value, sender) and RemoveControl(control).
// UndoCtrlT (params/media_param_t.h) and UndoImage (archive/file_link.h) are its
// two uses.

#include <cstddef>
#include <utility>
#include <vector>

#include "params/media_control.h"

namespace tl {

class UndoCtrl : public MediaControl {
 public:
  // Steps one entry back in the history and applies the value found there.
  virtual void Undo() = 0;
  // Steps one entry forward in the history and applies the value found there.
  virtual void Redo() = 0;
  // Makes the mirrored value the newest history entry, dropping what was undone.
  virtual void Record() = 0;

 protected:
  UndoCtrl() = default;
};

template <class T, class P>
class UndoCtrlOf : public UndoCtrl {
 public:
  static constexpr std::size_t kMaxHistory = 20;

  explicit UndoCtrlOf(P& owner) : owner_(&owner) {}
  // A parameter destroyed later must not call back into this control.
  ~UndoCtrlOf() override {
    if (owner_ != nullptr) owner_->RemoveControl(*this);
  }
  UndoCtrlOf(const UndoCtrlOf&) = delete;
  UndoCtrlOf& operator=(const UndoCtrlOf&) = delete;

  void Detach() override { owner_ = nullptr; }

  void Update(MediaControl* /*sender*/) override {
    if (owner_ != nullptr) mirrored_ = owner_->Value();
  }

  void Undo() override {
    if (history_.empty() || cursor_ == 0) return;
    std::swap(mirrored_, history_[cursor_ - 1]);
    --cursor_;
    Apply();
  }

  void Redo() override {
    if (history_.empty() || cursor_ == history_.size()) return;
    ++cursor_;
    std::swap(mirrored_, history_[cursor_ - 1]);
    Apply();
  }

  void Record() override {
    history_.resize(cursor_);
    history_.push_back(mirrored_);
    if (history_.size() > kMaxHistory) {
      history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(history_.size() - kMaxHistory));
    }
    cursor_ = history_.size();
  }

  const T& Mirrored() const { return mirrored_; }
  const std::vector<T>& History() const { return history_; }
  // How many entries lie at or before the cursor: the cursor entry is
  // History()[Cursor() - 1], and 0 means the cursor is past the oldest entry.
  std::size_t Cursor() const { return cursor_; }

 private:
  // Stores the mirrored value in the parameter when it differs, telling the
  // parameter's controls that this control caused the change.
  void Apply() {
    if (owner_ != nullptr) owner_->SetValue(mirrored_, this);
  }

  T mirrored_{};
  P* owner_;
  std::vector<T> history_;
  std::size_t cursor_ = 0;
};

}  // namespace tl

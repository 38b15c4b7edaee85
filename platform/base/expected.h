#pragma once
// Expected<T>: a value, or the reason there is none. Every failure that comes
// from outside the program (a file, a device, a setting, a library) travels as
// one of these, from the platform up to the host, which turns it into a
// message; exceptions stay for programming mistakes.
//
//   Expected<MappedFile> file = MappedFile::Open(path);
//   if (!file) return Error{"cannot read the pack: " + file.error()};
//   use(*file);
//
// Shaped like C++23's std::expected (has_value, value, error, *, ->), so that
// callers can move to it unchanged once the toolchain has it.

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace tl {

// Why an operation failed, in words that name what was wrong.
struct Error {
  std::string message;
};

template <class T>
class Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(Error error) : state_(std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() { return std::get<0>(Checked(*this)); }
  const T& value() const { return std::get<0>(Checked(*this)); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The reason of a failure; empty for a value.
  const std::string& error() const { return has_value() ? NoError() : std::get<1>(state_).message; }

 private:
  static const std::string& NoError() {
    static const std::string kNone;
    return kNone;
  }
  template <class Self>
  static auto& Checked(Self& self) {
    if (!self.has_value()) throw std::logic_error("Expected holds an error: " + self.error());
    return self.state_;
  }

  std::variant<T, Error> state_;
};

// An operation that gives nothing back but may fail.
template <>
class Expected<void> {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error.message)), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }

  // Throws when the operation failed.
  void value() const {
    if (failed_) throw std::logic_error("Expected holds an error: " + error_);
  }
  // The reason of a failure; empty on success.
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace tl

#pragma once
// Tokens of a DirectX .x file, text or binary, read one at a time from bytes
// that have already been decompressed. Lists of the binary form are handed out
// one number at a time, so nothing is allocated for a stored count.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/expected.h"

namespace tl::xfile {

enum class TokenKind { End, Name, Integer, Float, String, Guid, OpenBrace, CloseBrace, Separator, Other, Bad };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view name;  // Name: the characters (a view into the file)
  std::uint32_t integer = 0;
  double number = 0;  // Integer and Float
};

class Tokenizer {
 public:
  // `body`: the bytes after the 16-byte header; `binary` and `floatBytes` (4 or
  // 8) come from the header.
  Tokenizer(std::span<const std::uint8_t> body, bool binary, int floatBytes)
      : bytes_(body), binary_(binary), floatBytes_(floatBytes) {}

  Token Next();
  // Bytes not yet read: no later count can be larger than this.
  std::size_t Remaining() const { return bytes_.size() - at_; }

 private:
  Token NextText();
  Token NextBinary();
  bool Take(void* out, std::size_t size);

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool binary_;
  int floatBytes_;
  // A binary integer or float list being handed out.
  std::uint32_t listLeft_ = 0;
  bool listIsFloat_ = false;
};

// The file after its header, inflated when it is compressed, with the form the
// header names. Compressed files may inflate to at most `maxBytes`.
struct XBody {
  std::vector<std::uint8_t> inflated;  // used for compressed files
  std::span<const std::uint8_t> bytes;
  bool binary = false;
  int floatBytes = 4;
};
Expected<XBody> OpenXFile(std::span<const std::uint8_t> file, std::size_t maxBytes);

}  // namespace tl::xfile

#include "platform/mesh/x_tokens.h"

#include <zlib.h>

#include <charconv>
#include <cstring>

namespace tl::xfile {
namespace {

// Token numbers of the binary form.
constexpr std::uint16_t kTokenName = 1, kTokenString = 2, kTokenInteger = 3, kTokenGuid = 5, kTokenIntegerList = 6,
                        kTokenFloatList = 7, kTokenOpenBrace = 10, kTokenCloseBrace = 11, kTokenComma = 19,
                        kTokenSemicolon = 20;
// Other single-word tokens of the binary form (parentheses, keywords of templates).
constexpr std::uint16_t kFirstPlainToken = 12, kLastPlainToken = 53;

constexpr std::size_t kHeaderSize = 16;
// A compressed block inflates to at most this many bytes, and its window
// carries over to the next block.
constexpr std::size_t kMszipBlock = 32768;

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDelimiter(std::uint8_t c) {
  return IsSpace(c) || c == ',' || c == ';' || c == '{' || c == '}' || c == '<' || c == '"' || c == '#';
}

Token Simple(TokenKind kind) { return Token{kind, {}, 0, 0}; }

Expected<std::vector<std::uint8_t>> InflateMszip(std::span<const std::uint8_t> data, std::size_t maxBytes) {
  std::uint32_t declared = 0;
  if (data.size() < 4) return Error{"compressed data cut short"};
  std::memcpy(&declared, data.data(), 4);
  if (declared < kHeaderSize || declared - kHeaderSize > maxBytes) {
    return Error{"compressed file announces " + std::to_string(declared) + " bytes"};
  }
  const std::size_t expected = declared - kHeaderSize;
  std::vector<std::uint8_t> out;
  out.reserve(expected);
  std::size_t at = 4;
  while (at < data.size() && out.size() < expected) {
    std::uint16_t plainSize = 0, packedSize = 0;
    if (data.size() - at < 6) return Error{"compressed block header cut short"};
    std::memcpy(&plainSize, data.data() + at, 2);
    std::memcpy(&packedSize, data.data() + at + 2, 2);
    if (data[at + 4] != 'C' || data[at + 5] != 'K' || packedSize < 2) {
      return Error{"compressed block without its signature"};
    }
    at += 6;
    const std::size_t packed = packedSize - 2u;
    if (packed > data.size() - at) return Error{"compressed block cut short"};
    if (plainSize > kMszipBlock || plainSize > expected - out.size()) {
      return Error{"compressed block larger than announced"};
    }

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Error{"inflate cannot start"};
    // Each block continues the previous one's window.
    const std::size_t window = std::min(out.size(), kMszipBlock);
    if (window > 0 &&
        inflateSetDictionary(&stream, out.data() + out.size() - window, static_cast<uInt>(window)) != Z_OK) {
      inflateEnd(&stream);
      return Error{"compressed block window"};
    }
    const std::size_t start = out.size();
    out.resize(start + plainSize);
    stream.next_in = const_cast<Bytef*>(data.data() + at);
    stream.avail_in = static_cast<uInt>(packed);
    stream.next_out = out.data() + start;
    stream.avail_out = plainSize;
    const int status = inflate(&stream, Z_FINISH);
    const bool complete = stream.avail_out == 0 && (status == Z_STREAM_END || status == Z_OK || status == Z_BUF_ERROR);
    inflateEnd(&stream);
    if (!complete) return Error{"compressed block does not inflate to its size"};
    at += packed;
  }
  if (out.size() != expected) return Error{"compressed file shorter than announced"};
  return out;
}

}  // namespace

Expected<XBody> OpenXFile(std::span<const std::uint8_t> file, std::size_t maxBytes) {
  if (file.size() < kHeaderSize || std::memcmp(file.data(), "xof ", 4) != 0) {
    return Error{"not a DirectX .x file"};
  }
  const std::string_view format(reinterpret_cast<const char*>(file.data()) + 8, 4);
  const std::string_view floatSize(reinterpret_cast<const char*>(file.data()) + 12, 4);
  XBody body;
  if (floatSize == "0032")
    body.floatBytes = 4;
  else if (floatSize == "0064")
    body.floatBytes = 8;
  else
    return Error{"float size \"" + std::string(floatSize) + "\""};

  const auto rest = file.subspan(kHeaderSize);
  if (format == "txt " || format == "bin ") {
    if (rest.size() > maxBytes) return Error{"file of " + std::to_string(file.size()) + " bytes"};
    body.binary = format == "bin ";
    body.bytes = rest;
    return body;
  }
  if (format == "tzip" || format == "bzip") {
    auto inflated = InflateMszip(rest, maxBytes);
    if (!inflated) return Error{inflated.error()};
    body.binary = format == "bzip";
    body.inflated = std::move(*inflated);
    body.bytes = body.inflated;
    return body;
  }
  return Error{"unknown form \"" + std::string(format) + "\""};
}

Token Tokenizer::Next() { return binary_ ? NextBinary() : NextText(); }

bool Tokenizer::Take(void* out, std::size_t size) {
  if (size > Remaining()) {
    at_ = bytes_.size();
    return false;
  }
  std::memcpy(out, bytes_.data() + at_, size);
  at_ += size;
  return true;
}

Token Tokenizer::NextText() {
  const auto* data = bytes_.data();
  const std::size_t end = bytes_.size();
  for (;;) {
    while (at_ < end && IsSpace(data[at_])) ++at_;
    if (at_ >= end) return Simple(TokenKind::End);
    const bool comment = data[at_] == '#' || (data[at_] == '/' && at_ + 1 < end && data[at_ + 1] == '/');
    if (!comment) break;
    while (at_ < end && data[at_] != '\n') ++at_;
  }
  const std::uint8_t c = data[at_];
  switch (c) {
    case '{':
      ++at_;
      return Simple(TokenKind::OpenBrace);
    case '}':
      ++at_;
      return Simple(TokenKind::CloseBrace);
    case ',':
    case ';':
      ++at_;
      return Simple(TokenKind::Separator);
    case '<':
    case '"': {
      const std::uint8_t close = c == '<' ? '>' : '"';
      const std::size_t start = ++at_;
      while (at_ < end && data[at_] != close) ++at_;
      if (at_ >= end) return Simple(TokenKind::Bad);
      ++at_;
      Token token = Simple(c == '<' ? TokenKind::Guid : TokenKind::String);
      token.name = std::string_view(reinterpret_cast<const char*>(data) + start, at_ - 1 - start);
      return token;
    }
    default:
      break;
  }
  const std::size_t start = at_;
  while (at_ < end && !IsDelimiter(data[at_])) ++at_;
  const std::string_view word(reinterpret_cast<const char*>(data) + start, at_ - start);
  const char first = word.front();
  if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
    Token token = Simple(TokenKind::Integer);
    const char* wordEnd = word.data() + word.size();
    std::uint32_t integer = 0;
    const auto asInteger = std::from_chars(word.data(), wordEnd, integer);
    if (asInteger.ec == std::errc() && asInteger.ptr == wordEnd) {
      token.integer = integer;
      token.number = integer;
      return token;
    }
    double number = 0;
    const char* from = first == '+' ? word.data() + 1 : word.data();
    const auto asFloat = std::from_chars(from, wordEnd, number);
    if (asFloat.ec != std::errc() || asFloat.ptr != wordEnd) return Simple(TokenKind::Bad);
    token.kind = TokenKind::Float;
    token.number = number;
    return token;
  }
  Token token = Simple(TokenKind::Name);
  token.name = word;
  return token;
}

Token Tokenizer::NextBinary() {
  if (listLeft_ > 0) {
    --listLeft_;
    Token token = Simple(listIsFloat_ ? TokenKind::Float : TokenKind::Integer);
    if (!listIsFloat_) {
      if (!Take(&token.integer, 4)) return Simple(TokenKind::End);
      token.number = token.integer;
    } else if (floatBytes_ == 8) {
      if (!Take(&token.number, 8)) return Simple(TokenKind::End);
    } else {
      float value = 0;
      if (!Take(&value, 4)) return Simple(TokenKind::End);
      token.number = value;
    }
    return token;
  }

  std::uint16_t id = 0;
  if (!Take(&id, 2)) return Simple(TokenKind::End);
  switch (id) {
    case kTokenName:
    case kTokenString: {
      std::uint32_t length = 0;
      if (!Take(&length, 4) || length > Remaining()) return Simple(TokenKind::Bad);
      Token token = Simple(id == kTokenName ? TokenKind::Name : TokenKind::String);
      token.name = std::string_view(reinterpret_cast<const char*>(bytes_.data()) + at_, length);
      at_ += length;
      if (id == kTokenString) {
        std::uint32_t terminator = 0;  // the separator token after a string
        if (!Take(&terminator, 4)) return Simple(TokenKind::Bad);
      }
      return token;
    }
    case kTokenInteger: {
      Token token = Simple(TokenKind::Integer);
      if (!Take(&token.integer, 4)) return Simple(TokenKind::Bad);
      token.number = token.integer;
      return token;
    }
    case kTokenGuid: {
      std::uint8_t guid[16];
      if (!Take(guid, sizeof guid)) return Simple(TokenKind::Bad);
      return Simple(TokenKind::Guid);
    }
    case kTokenIntegerList:
    case kTokenFloatList: {
      std::uint32_t count = 0;
      if (!Take(&count, 4)) return Simple(TokenKind::Bad);
      const std::size_t elementBytes = id == kTokenFloatList ? static_cast<std::size_t>(floatBytes_) : 4;
      if (count > Remaining() / elementBytes) return Simple(TokenKind::Bad);
      listLeft_ = count;
      listIsFloat_ = id == kTokenFloatList;
      return Simple(TokenKind::Separator);  // an empty list reads as nothing
    }
    case kTokenOpenBrace:
      return Simple(TokenKind::OpenBrace);
    case kTokenCloseBrace:
      return Simple(TokenKind::CloseBrace);
    case kTokenComma:
    case kTokenSemicolon:
      return Simple(TokenKind::Separator);
    default:
      if (id >= kFirstPlainToken && id <= kLastPlainToken) return Simple(TokenKind::Other);
      return Simple(TokenKind::Bad);
  }
}

}  // namespace tl::xfile

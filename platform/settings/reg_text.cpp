#include "platform/settings/reg_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tl {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeaderVersion5 = "Windows Registry Editor Version 5.00";  // same syntax for our types
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kHexPrefix = "hex:";
constexpr std::size_t kMaxDwordDigits = 8;
constexpr std::size_t kHexLineWidth = 76;  // wrap binary data as the registry editor does, under 80 columns

struct RootName {
  SettingsRoot root;
  std::string_view name;
};
constexpr std::array<RootName, 2> kRootNames = {{
    {SettingsRoot::CurrentUser, "HKEY_CURRENT_USER"},
    {SettingsRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},
}};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsEscapedControl(unsigned byte) { return (byte >= 0x01 && byte < 0x20) || byte == 0x7F; }

// The lines of the text, with trailing blanks and carriage returns trimmed off.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;  // no empty line after the last line break
    const std::size_t end = text_.find('\n', at_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = Trim(text_.substr(at_, stop - at_));
    at_ = stop + 1;
    ++number_;
    return true;
  }
  std::size_t Number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
};

struct Failure {
  std::string what;
};

// Reads a quoted text at the start of `text` (which starts with '"') and drops it from `text`.
std::optional<std::string> ReadQuoted(std::string_view& text, Failure& failure) {
  std::string out;
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return out;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char e = text[i + 1];
    i += 2;
    switch (e) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        const int high = i < text.size() ? HexDigit(text[i]) : -1;
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const auto byte = static_cast<unsigned>(high * 16 + low);
        if (high < 0 || low < 0 || !IsEscapedControl(byte)) {
          failure.what = "\\x must be followed by two hex digits of a control character";
          return std::nullopt;
        }
        out += static_cast<char>(byte);
        i += 2;
        break;
      }
      default:
        failure.what = std::string("unknown escape \\") + e;
        return std::nullopt;
    }
  }
  failure.what = "a quoted text has no closing quote";
  return std::nullopt;
}

std::optional<std::uint32_t> ReadDword(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxDwordDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// "01,ff, 2a" (a trailing comma allowed, as at a line break); nullopt on anything else.
std::optional<SettingBytes> ReadHexBytes(std::string_view list) {
  SettingBytes bytes;
  list = Trim(list);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = Trim(list.substr(0, comma));
    if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
    if (comma == std::string_view::npos) break;
    list = Trim(list.substr(comma + 1));
  }
  return bytes;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(text) {}

  Expected<SettingsTree> Run() {
    SettingsTree tree;
    std::string_view line;
    while (lines_.Next(line)) {
      const std::size_t number = lines_.Number();
      Failure failure;
      if (!ParseLine(line, tree, failure)) return Error{"line " + std::to_string(number) + ": " + failure.what};
    }
    if (!headerSeen_) return Error{"the file is empty: it has no REGEDIT4 line"};
    return tree;
  }

 private:
  bool ParseLine(std::string_view line, SettingsTree& tree, Failure& failure) {
    if (line.empty() || line.front() == ';') return true;
    if (!headerSeen_) {
      headerSeen_ = line == kHeader || line == kHeaderVersion5;
      if (!headerSeen_) failure.what = "the file does not start with REGEDIT4";
      return headerSeen_;
    }
    if (line.front() == '[') return ParseKeyLine(line, tree, failure);
    if (line.front() == '@' || line.front() == '"') return ParseValueLine(line, tree, failure);
    failure.what = "not a key, a value or a comment";
    return false;
  }

  bool ParseKeyLine(std::string_view line, SettingsTree& tree, Failure& failure) {
    if (line.back() != ']') {
      failure.what = "a key line must end with ']'";
      return false;
    }
    const std::string_view inside = line.substr(1, line.size() - 2);
    if (!inside.empty() && inside.front() == '-') {
      failure.what = "key deletions are not settings";
      return false;
    }
    const std::size_t separator = inside.find('\\');
    const std::string_view rootName = inside.substr(0, separator);
    const std::string_view path =
        separator == std::string_view::npos ? std::string_view() : inside.substr(separator + 1);
    const RootName* root = nullptr;
    for (const RootName& candidate : kRootNames) {
      if (SameName(candidate.name, rootName)) root = &candidate;
    }
    if (root == nullptr) {
      failure.what = "unknown root key '" + std::string(rootName) + "'";
      return false;
    }
    const std::optional<std::string> normal = NormalizeKeyPath(path);
    if (!normal || (separator != std::string_view::npos && normal->empty())) {
      failure.what = "bad key path";
      return false;
    }
    key_ = SettingsKeyId{root->root, *normal};
    tree.CreateKey(key_->root, key_->path);
    return true;
  }

  bool ParseValueLine(std::string_view line, SettingsTree& tree, Failure& failure) {
    if (!key_) {
      failure.what = "a value before the first key";
      return false;
    }
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      std::optional<std::string> quoted = ReadQuoted(line, failure);
      if (!quoted) return false;
      name = std::move(*quoted);
      if (!IsValidValueName(name)) {
        failure.what = "a value name must be UTF-8 without control characters";
        return false;
      }
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') {
      failure.what = "'=' expected after the value name";
      return false;
    }
    line = Trim(line.substr(1));
    std::optional<SettingValue> value = ParseValue(line, failure);
    if (!value) return false;
    tree.SetValue(key_->root, key_->path, name, std::move(*value));
    return true;
  }

  std::optional<SettingValue> ParseValue(std::string_view text, Failure& failure) {
    if (!text.empty() && text.front() == '"') {
      std::optional<std::string> quoted = ReadQuoted(text, failure);
      if (!quoted) return std::nullopt;
      if (!Trim(text).empty()) {
        failure.what = "text after the closing quote";
        return std::nullopt;
      }
      return SettingValue(std::move(*quoted));
    }
    if (text.starts_with(kDwordPrefix)) {
      const std::optional<std::uint32_t> number = ReadDword(text.substr(kDwordPrefix.size()));
      if (!number) failure.what = "dword: needs 1 to 8 hex digits";
      if (!number) return std::nullopt;
      return SettingValue(*number);
    }
    if (text.starts_with(kHexPrefix)) {
      std::string data(text.substr(kHexPrefix.size()));
      while (!data.empty() && data.back() == '\\') {
        data.pop_back();
        std::string_view next;
        if (!lines_.Next(next)) {
          failure.what = "binary data continues past the end of the file";
          return std::nullopt;
        }
        data += next;
      }
      std::optional<SettingBytes> bytes = ReadHexBytes(data);
      if (!bytes) failure.what = "hex: needs comma-separated pairs of hex digits";
      if (!bytes) return std::nullopt;
      return SettingValue(std::move(*bytes));
    }
    if (text == "-") {
      failure.what = "value deletions are not settings";
    } else {
      failure.what = "unsupported value type '" + std::string(text.substr(0, text.find(':'))) + "'";
    }
    return std::nullopt;
  }

  LineReader lines_;
  bool headerSeen_ = false;
  std::optional<SettingsKeyId> key_;
};

void AppendQuoted(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (IsEscapedControl(byte)) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendValue(std::string& out, std::size_t lineStart, const SettingValue& value) {
  constexpr char kHex[] = "0123456789abcdef";
  if (const auto* number = std::get_if<std::uint32_t>(&value)) {
    out += kDwordPrefix;
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(*number >> shift) & 0xFu];
  } else if (const auto* bytes = std::get_if<SettingBytes>(&value)) {
    out += kHexPrefix;
    for (std::size_t i = 0; i < bytes->size(); ++i) {
      out += kHex[(*bytes)[i] >> 4];
      out += kHex[(*bytes)[i] & 0xF];
      if (i + 1 == bytes->size()) break;
      out += ',';
      if (out.size() - lineStart > kHexLineWidth) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
  } else {
    AppendQuoted(out, std::get<std::string>(value));
  }
}

}  // namespace

Expected<SettingsTree> ParseRegText(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (const std::size_t bad = Utf8ErrorOffset(text); bad != text.size()) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < bad; ++i) {
      if (text[i] == '\n') ++line;
    }
    return Error{"line " + std::to_string(line) + ": bytes that are not UTF-8"};
  }
  return Parser(text).Run();
}

std::string FormatRegText(const SettingsTree& tree) {
  std::string out;
  out += kHeader;
  out += "\n\n";
  for (const auto& [id, values] : tree.AllKeys()) {
    out += '[';
    for (const RootName& root : kRootNames) {
      if (root.root == id.root) out += root.name;
    }
    if (!id.path.empty()) {
      out += '\\';
      out += id.path;
    }
    out += "]\n";
    for (const NamedSetting& setting : values) {
      const std::size_t lineStart = out.size();
      if (setting.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, setting.name);
      }
      out += '=';
      AppendValue(out, lineStart, setting.value);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

}  // namespace tl

/*
 * Turns manifest text into ManifestLine records, then into pack resources. ParseManifest splits
 * the text at newlines, trims each line and skips blank and '#' lines; it reads a type word, an id
 * word and a source, which is either a quoted text or a file path. The first bad line stops
 * parsing with an error naming its 1-based line number. AddManifest then adds the records to the
 * writer in order, texts as their bytes and files read whole.
 */
#include "tools/respack/manifest.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace tl::respack {
namespace {

// '\r' counts as blank, so lines with CRLF endings trim cleanly.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next blank-separated word of `text`, removed from it.
std::string_view NextWord(std::string_view& text) {
  text = Trim(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const auto word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// A quoted text with \" \\ \n escapes, the quotes included in `quoted`.
std::optional<std::string> Unquote(std::string_view quoted) {
  // A lone '"' has size 1 and fails here, so an empty text must be written as "".
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    char c = quoted[i];
    // An unescaped quote inside fails, e.g. "a"b".
    if (c == '"') return std::nullopt;
    if (c == '\\') {
      // A backslash just before the closing quote would escape it, as in "a\", so it fails.
      if (i + 2 >= quoted.size()) return std::nullopt;
      c = quoted[++i];
      if (c == 'n')
        c = '\n';
      else if (c != '"' && c != '\\')
        return std::nullopt;
    }
    out.push_back(c);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file gives an empty vector and is accepted; only a read error fails.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

Expected<std::vector<ManifestLine>> ParseManifest(std::string_view text) {
  std::vector<ManifestLine> lines;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so error numbers match the file's own lines.
    ++number;
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;

    const auto fail = [number](const std::string& what) {
      return Error{"manifest line " + std::to_string(number) + ": " + what};
    };
    ManifestLine entry;
    const auto typeWord = NextWord(line);
    const auto type = res::ParseResourceType(typeWord);
    if (!type) return fail("unknown type \"" + std::string(typeWord) + "\"");
    entry.type = *type;
    const auto idWord = NextWord(line);
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(idWord.data(), idWord.data() + idWord.size(), id);
    // from_chars rejects an empty word and a sign; the end check rejects "12a"; "0" and "70000"
    // fail on range.
    if (error != std::errc() || end != idWord.data() + idWord.size() || id == 0 || id > res::kMaxResourceId) {
      return fail("id \"" + std::string(idWord) + "\" is not 1 to 65535");
    }
    entry.id = static_cast<std::uint16_t>(id);
    // The rest of the line is the source, so file paths may hold spaces.
    const auto source = Trim(line);
    if (source.empty()) return fail("no file or text");
    if (source.front() == '"') {
      auto unquoted = Unquote(source);
      if (!unquoted) return fail("bad quoted text");
      entry.isText = true;
      entry.text = std::move(*unquoted);
    } else {
      entry.source = std::filesystem::path(std::string(source));
    }
    lines.push_back(std::move(entry));
  }
  return lines;
}

Expected<bool> AddManifest(const std::vector<ManifestLine>& lines, const std::vector<std::filesystem::path>& bases,
                           res::PackWriter& writer, std::vector<std::filesystem::path>& inputs) {
  for (const ManifestLine& line : lines) {
    if (line.isText) {
      writer.Add(line.type, line.id, std::vector<std::uint8_t>(line.text.begin(), line.text.end()));
      continue;
    }
    std::optional<std::filesystem::path> found;
    if (line.source.is_absolute()) {
      found = line.source;
    } else {
      for (const auto& base : bases) {
        std::error_code error;
        // With an error_code, a base that cannot be checked counts as not holding the file instead
        // of throwing.
        if (std::filesystem::is_regular_file(base / line.source, error)) {
          found = base / line.source;
          break;
        }
      }
    }
    if (!found) return Error{line.source.string() + ": not found in the base folders"};
    auto bytes = ReadWholeFile(*found);
    if (!bytes) return Error{found->string() + ": cannot be read"};
    // Only files read are recorded; texts have no file to depend on.
    inputs.push_back(*found);
    writer.Add(line.type, line.id, std::move(*bytes));
  }
  return true;
}

}  // namespace tl::respack

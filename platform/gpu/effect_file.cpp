/*
 * Parses the text of an effect file into an EffectDescription made of numeric and texture
 * parameters, named GLSL shaders and techniques of passes. ParseEffectFile first bounds the size
 * and accepts only printable ASCII, tabs and line ends, then hands the text to Parser. Parser
 * reads the text line by line as words split on spaces and tabs, with # comments, and dispatches
 * each top-level statement to a block reader. Only the first error is kept, prefixed with its
 * line, and it stops the parse. Pass shader names are stored as pending references and resolved
 * after the whole file is read, so shaders may follow the techniques that use them.
 */
#include "platform/gpu/effect_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace tl::gpu {
namespace {

// The header line must be exactly these two words: the magic and then the version.
constexpr std::string_view kMagic = "tessaloom-effect";
constexpr std::string_view kVersion = "1";

// A word of the file and the enumerator value it stands for. Each table lists every word its key
// accepts, in the order that error messages show them.
struct Word {
  std::string_view text;
  std::uint32_t value;
};

constexpr Word kFilters[] = {{"none", static_cast<std::uint32_t>(TextureFilter::None)},
                             {"point", static_cast<std::uint32_t>(TextureFilter::Point)},
                             {"linear", static_cast<std::uint32_t>(TextureFilter::Linear)}};
// Border addressing has no word here, so a file cannot choose it.
constexpr Word kAddresses[] = {{"wrap", static_cast<std::uint32_t>(TextureAddress::Wrap)},
                               {"mirror", static_cast<std::uint32_t>(TextureAddress::Mirror)},
                               {"clamp", static_cast<std::uint32_t>(TextureAddress::Clamp)}};
constexpr Word kEmpties[] = {{"white", static_cast<std::uint32_t>(EmptyTexture::White)},
                             {"black", static_cast<std::uint32_t>(EmptyTexture::Black)},
                             {"transparent", static_cast<std::uint32_t>(EmptyTexture::Transparent)}};
// Switches map to 0 and 1, the values the bool render states take.
constexpr Word kSwitches[] = {{"off", 0}, {"on", 1}};
// BlendFactor and InvBlendFactor have no words here, so passes cannot select them.
constexpr Word kBlends[] = {{"zero", static_cast<std::uint32_t>(Blend::Zero)},
                            {"one", static_cast<std::uint32_t>(Blend::One)},
                            {"srccolor", static_cast<std::uint32_t>(Blend::SrcColor)},
                            {"invsrccolor", static_cast<std::uint32_t>(Blend::InvSrcColor)},
                            {"srcalpha", static_cast<std::uint32_t>(Blend::SrcAlpha)},
                            {"invsrcalpha", static_cast<std::uint32_t>(Blend::InvSrcAlpha)},
                            {"destalpha", static_cast<std::uint32_t>(Blend::DestAlpha)},
                            {"invdestalpha", static_cast<std::uint32_t>(Blend::InvDestAlpha)},
                            {"destcolor", static_cast<std::uint32_t>(Blend::DestColor)},
                            {"invdestcolor", static_cast<std::uint32_t>(Blend::InvDestColor)},
                            {"srcalphasat", static_cast<std::uint32_t>(Blend::SrcAlphaSat)}};
constexpr Word kBlendOps[] = {{"add", static_cast<std::uint32_t>(BlendOp::Add)},
                              {"subtract", static_cast<std::uint32_t>(BlendOp::Subtract)},
                              {"revsubtract", static_cast<std::uint32_t>(BlendOp::RevSubtract)},
                              {"min", static_cast<std::uint32_t>(BlendOp::Min)},
                              {"max", static_cast<std::uint32_t>(BlendOp::Max)}};
constexpr Word kCulls[] = {{"none", static_cast<std::uint32_t>(Cull::None)},
                           {"cw", static_cast<std::uint32_t>(Cull::Clockwise)},
                           {"ccw", static_cast<std::uint32_t>(Cull::CounterClockwise)}};

// The render states a pass may set, with the words of their values.
struct PassKey {
  std::string_view key;
  RenderState state;
  std::span<const Word> values;
};
// A pass can set only these seven render states; any other key except vertex and fragment is an
// error.
constexpr PassKey kPassKeys[] = {
    {"alphablend", RenderState::AlphaBlendEnable, kSwitches},
    {"srcblend", RenderState::SrcBlend, kBlends},
    {"destblend", RenderState::DestBlend, kBlends},
    {"blendop", RenderState::BlendOp, kBlendOps},
    {"cull", RenderState::CullMode, kCulls},
    {"zenable", RenderState::ZEnable, kSwitches},
    {"zwrite", RenderState::ZWriteEnable, kSwitches},
};

struct TypeWord {
  std::string_view text;
  EffectParameterType type;
};
// Float4x4 takes 16 initial values; FloatCount gives the count for each type.
constexpr TypeWord kTypes[] = {{"float", EffectParameterType::Float},
                               {"float2", EffectParameterType::Float2},
                               {"float3", EffectParameterType::Float3},
                               {"float4", EffectParameterType::Float4},
                               {"float4x4", EffectParameterType::Float4x4}};

std::string Quoted(std::string_view text) {
  // Names in messages are cut short: they come from the file.
  constexpr std::size_t kShown = 40;
  // A 50-character name shows its first 40 characters followed by ...'.
  return "'" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...'" : "'");
}

std::string Choices(std::span<const Word> words) {
  std::string list;
  // Joins the words with commas for messages, so kSwitches gives "off, on".
  for (const Word& w : words) list += (list.empty() ? "" : ", ") + std::string(w.text);
  return list;
}

// ASCII letters and underscore are allowed anywhere, and digits are allowed only after the first
// character. So "x2" passes and "2x" fails.
bool IdentifierChar(char c, bool first) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (!first && c >= '0' && c <= '9');
}

bool PlainName(std::string_view name) {
  // Empty names and names longer than kMaxEffectNameLength fail before any character is checked.
  if (name.empty() || name.size() > kMaxEffectNameLength) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!IdentifierChar(name[i], i == 0)) return false;
  return true;
}

// Names the framework's own GLSL uses: gl_ and tl prefixes, fragColor, and
// u, a or v followed by a capital (uniforms, attributes and varyings).
bool ReservedGlslName(std::string_view name) {
  // These are prefix tests, so any name beginning with tl, such as "tlx", is reserved, as are
  // fragColor and main.
  if (name.starts_with("gl_") || name.starts_with("tl") || name == "fragColor" || name == "main") return true;
  // "uColor", "aPos" and "vUv" are reserved, while "u", "ucolor" and "uv" are not.
  return name.size() >= 2 && (name[0] == 'u' || name[0] == 'a' || name[0] == 'v') && name[1] >= 'A' && name[1] <= 'Z';
}

class Parser {
 public:
  // text_ must outlive the parser, because line_, words_ and the pass keys are views into it.
  explicit Parser(std::string_view text) : text_(text) {}

  // Each step records its message through Error before returning false. failed_ is checked once
  // more after the statement loop, and then Finish resolves the shader references. out_ is moved
  // out on success.
  Expected<EffectDescription> Run() {
    if (!ReadHeader()) return Fail();
    while (NextLine()) {
      if (!Statement()) return Fail();
    }
    if (failed_) return Fail();
    if (!Finish()) return Fail();
    return std::move(out_);
  }

 private:
  // ---- Lines and words ----

  // Moves to the next line that has words; false at the end of the text.
  bool NextLine() {
    // Blank and comment-only lines are skipped, but RawLine still counts them, so lineNumber_
    // stays the file's own line number.
    while (RawLine()) {
      SplitWords();
      if (!words_.empty()) return true;
    }
    return false;
  }

  // The next line as it is (for code blocks); false at the end of the text.
  bool RawLine() {
    // A last line without a newline is still returned. A trailing newline adds no empty line,
    // because position_ then equals the size.
    if (position_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', position_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line_ = text_.substr(position_, stop - position_);
    // Strips one trailing CR, so CRLF files read the same as LF files.
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    position_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++lineNumber_;
    return true;
  }

  void SplitWords() {
    words_.clear();
    // Everything from the first # is dropped, even in the middle of a word. Shader code is read
    // through RawLine alone, so this applies only to statements.
    std::string_view rest = line_.substr(0, line_.find('#'));  // a comment runs to the end of the line
    while (true) {
      const std::size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      const std::size_t end = rest.find_first_of(" \t", start);
      // Each word is a view into text_, split on spaces and tabs only.
      words_.push_back(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      rest = rest.substr(end);
    }
  }

  bool Error(const std::string& message) {
    // Only the first message is kept, but every call still returns false, so callers can return
    // Error(...) directly. When lineNumber_ is 0, no line has been read and the message gets no
    // line prefix.
    if (!failed_) error_ = (lineNumber_ > 0 ? "line " + std::to_string(lineNumber_) + ": " : "") + message;
    failed_ = true;
    return false;
  }
  tl::Error Fail() const { return tl::Error{error_}; }

  // count includes the key, so WordCount(2) means one value; a failure reads, for example, "'cull'
  // takes 1 value, found 2". words_ is never empty here, because NextLine only stops on lines that
  // have words.
  bool WordCount(std::size_t count) {
    if (words_.size() == count) return true;
    return Error(Quoted(words_[0]) + " takes " + std::to_string(count - 1) + " value" + (count == 2 ? "" : "s") +
                 ", found " + std::to_string(words_.size() - 1));
  }

  // Returns the value of the exact, case-sensitive matching word. Otherwise it records an error
  // that lists every choice and returns nullopt.
  std::optional<std::uint32_t> WordValue(std::string_view word, std::span<const Word> choices, std::string_view key) {
    for (const Word& w : choices)
      if (w.text == word) return w.value;
    Error(Quoted(word) + " is not a value of " + std::string(key) + " (one of: " + Choices(choices) + ")");
    return std::nullopt;
  }

  bool Name(std::string_view name, std::string_view what) {
    if (!PlainName(name))
      return Error(std::string(what) + " " + Quoted(name) + " is not a name (letters, digits and _, at most " +
                   std::to_string(kMaxEffectNameLength) + " characters, not starting with a digit)");
    return true;
  }

  // A name the GLSL code sees: unique among parameters and samplers.
  bool GlslName(std::string_view name, std::string_view what) {
    // Checks run in this order: syntax, then reserved names, then clashes with any earlier
    // parameter name or texture sampler name. Shaders and techniques are checked only with Name,
    // against their own lists.
    if (!Name(name, what)) return false;
    if (ReservedGlslName(name))
      return Error(std::string(what) + " " + Quoted(name) + " is a name the framework keeps for itself");
    for (const EffectParameter& p : out_.parameters)
      if (p.name == name || (p.type == EffectParameterType::Texture && p.sampler.name == name))
        return Error(std::string(what) + " " + Quoted(name) + " is declared twice");
    return true;
  }

  // ---- Statements ----

  bool ReadHeader() {
    // Blank and comment-only lines before the header are allowed, since NextLine skips them.
    if (!NextLine()) return Error("the file is empty: it must start with '" + std::string(kMagic) + " 1'");
    if (words_[0] != kMagic) return Error("the file does not start with '" + std::string(kMagic) + " 1'");
    // Any extra word after the version is rejected as well.
    if (words_.size() != 2 || words_[1] != kVersion)
      return Error("only version " + std::string(kVersion) + " of the effect file is known");
    return true;
  }

  bool Statement() {
    const std::string_view key = words_[0];
    // Type words are tried first; each one leads to Numeric with its parameter type.
    for (const TypeWord& t : kTypes)
      if (key == t.text) return Numeric(t.type);
    if (key == "texture") return TextureBlock();
    if (key == "vertex") return ShaderBlock(ShaderStage::Vertex);
    if (key == "fragment") return ShaderBlock(ShaderStage::Fragment);
    if (key == "technique") return TechniqueBlock();
    // An "end" reaches this point only when no open block has consumed it.
    if (key == "end") return Error("'end' without a block to close");
    return Error("unknown statement " + Quoted(key) +
                 " (expected float, float2, float3, float4, float4x4, texture, vertex, fragment or technique)");
  }

  bool CountParameter() {
    // Textures count against the same parameter limit as the numeric parameters.
    if (out_.parameters.size() >= kMaxEffectParameters)
      return Error("more than " + std::to_string(kMaxEffectParameters) + " parameters");
    return true;
  }

  bool Numeric(EffectParameterType type) {
    if (words_.size() < 2) return Error(Quoted(words_[0]) + " needs a name");
    // The count check runs before the name check, so a file at the limit reports the limit even
    // when the name is also bad.
    if (!CountParameter() || !GlslName(words_[1], "parameter")) return false;
    EffectParameter parameter;
    parameter.name = std::string(words_[1]);
    parameter.type = type;
    const std::size_t count = FloatCount(type);
    const std::size_t given = words_.size() - 2;
    // Initial values are all or nothing; with none given, the loop below writes nothing into
    // parameter.initial.
    if (given != 0 && given != count)
      return Error("parameter " + Quoted(words_[1]) + " of type " + std::string(words_[0]) + " needs " +
                   std::to_string(count) + " initial value" + (count == 1 ? "" : "s") + " or none, found " +
                   std::to_string(given));
    for (std::size_t i = 0; i < given; ++i) {
      const std::string_view word = words_[i + 2];
      float value = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      // from_chars must consume the whole word and give a finite float. So "1.5f", "+1", "inf",
      // "nan" and out-of-range values such as 1e99 all fail.
      if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return Error(Quoted(word) + " is not a number (initial value of " + Quoted(words_[1]) + ")");
      parameter.initial[i] = value;
    }
    out_.parameters.push_back(std::move(parameter));
    return true;
  }

  // Reads the lines of a block up to its "end", handing each to `line`.
  template <class LineFn>
  bool Block(std::string_view what, LineFn&& line) {
    // Remembered so that a block without an end is reported at its opening line rather than at the
    // file's last line.
    const int start = lineNumber_;
    while (NextLine()) {
      // "end" must stand alone on its line. The lambda handles every other line and may record an
      // error.
      if (words_[0] == "end") return WordCount(1);
      if (!line()) return false;
    }
    lineNumber_ = start;
    return Error(std::string(what) + " has no 'end': the file ends inside it");
  }

  bool TextureBlock() {
    if (!WordCount(2) || !CountParameter() || !GlslName(words_[1], "texture")) return false;
    std::size_t textures = 0;
    // Counts only earlier textures, because the current one is added after its block closes.
    for (const EffectParameter& p : out_.parameters) textures += p.type == EffectParameterType::Texture ? 1 : 0;
    if (textures >= kMaxEffectTextures) return Error("more than " + std::to_string(kMaxEffectTextures) + " textures");
    EffectParameter parameter;
    parameter.name = std::string(words_[1]);
    parameter.type = EffectParameterType::Texture;
    EffectSampler& s = parameter.sampler;
    bool hasEmpty = false;
    // The keys already given in this block, used to reject repeats; they are views into text_ and
    // stay valid.
    std::vector<std::string_view> seen;
    const bool closed = Block("texture " + Quoted(words_[1]), [&] {
      const std::string_view key = words_[0];
      for (std::string_view k : seen)
        if (k == key) return Error(Quoted(key) + " is given twice");
      if (!WordCount(2)) return false;
      const std::string_view value = words_[1];
      std::optional<std::uint32_t> v;
      if (key == "sampler") {
        if (!GlslName(value, "sampler")) return false;
        // GlslName cannot catch this clash, because the texture being read is not yet in
        // out_.parameters.
        if (value == parameter.name) return Error("sampler " + Quoted(value) + " has the name of its texture");
        s.name = std::string(value);
      } else if (key == "minfilter" || key == "magfilter" || key == "mipfilter") {
        if (!(v = WordValue(value, kFilters, key))) return false;
        // Only mipfilter may be none; minfilter and magfilter must be point or linear.
        if (key != "mipfilter" && *v == static_cast<std::uint32_t>(TextureFilter::None))
          return Error(std::string(key) + " cannot be none");
        (key == "minfilter"   ? s.minFilter
         : key == "magfilter" ? s.magFilter
                              : s.mipFilter) = static_cast<TextureFilter>(*v);
      } else if (key == "addressu" || key == "addressv") {
        if (!(v = WordValue(value, kAddresses, key))) return false;
        (key == "addressu" ? s.addressU : s.addressV) = static_cast<TextureAddress>(*v);
      } else if (key == "empty") {
        if (!(v = WordValue(value, kEmpties, key))) return false;
        s.empty = static_cast<EmptyTexture>(*v);
        hasEmpty = true;
      } else {
        return Error("unknown texture key " + Quoted(key) +
                     " (expected sampler, minfilter, magfilter, mipfilter, addressu, addressv or empty)");
      }
      seen.push_back(key);
      return true;
    });
    if (!closed) return false;
    // sampler and empty are required. Filters and addresses that are omitted stay as EffectSampler
    // initialises them.
    if (s.name.empty()) return Error("texture " + Quoted(parameter.name) + " names no sampler");
    if (!hasEmpty)
      return Error("texture " + Quoted(parameter.name) +
                   " does not say what it reads when empty (empty white, black or transparent)");
    out_.parameters.push_back(std::move(parameter));
    return true;
  }

  bool ShaderBlock(ShaderStage stage) {
    // Shader names go through Name only, so they are checked neither against reserved GLSL names
    // nor against parameter names.
    if (!WordCount(2) || !Name(words_[1], "shader")) return false;
    if (out_.shaders.size() >= kMaxEffectShaders)
      return Error("more than " + std::to_string(kMaxEffectShaders) + " shaders");
    for (const EffectShader& shader : out_.shaders)
      if (shader.name == words_[1]) return Error("shader " + Quoted(words_[1]) + " is declared twice");
    EffectShader shader;
    shader.name = std::string(words_[1]);
    shader.stage = stage;
    // The line after the vertex or fragment statement, where the code begins.
    shader.firstLine = lineNumber_ + 1;
    const int start = lineNumber_;
    // Code runs to a line that is just "end"; no GLSL line can be that.
    while (RawLine()) {
      const std::size_t first = line_.find_first_not_of(" \t");
      const std::size_t last = line_.find_last_not_of(" \t");
      // Only a line that trims to exactly "end" closes the block. "end;" or "end // x" stays code,
      // because comments are not stripped here.
      if (first != std::string_view::npos && line_.substr(first, last + 1 - first) == "end") {
        out_.shaders.push_back(std::move(shader));
        return true;
      }
      // Macros can expand without bound (each doubling the last), which no
      // size limit on the file prevents; the framework writes the only directives.
      if (first != std::string_view::npos && line_[first] == '#')
        return Error("shader " + Quoted(shader.name) + ": preprocessor directives are not allowed in effect code");
      // Lines are kept as they are, minus the CR that RawLine removed, each followed by a newline.
      shader.code.append(line_);
      shader.code += '\n';
    }
    // Rewound so that the error names the shader's opening line.
    lineNumber_ = start;
    return Error("shader " + Quoted(shader.name) + " has no 'end': the file ends inside it");
  }

  bool TechniqueBlock() {
    if (!WordCount(2) || !Name(words_[1], "technique")) return false;
    // The limit is checked before the duplicate name, so a technique past the limit always reports
    // the limit.
    if (out_.techniques.size() >= kMaxEffectTechniques)
      return Error("more than " + std::to_string(kMaxEffectTechniques) + " techniques");
    for (const EffectTechnique& t : out_.techniques)
      if (t.name == words_[1]) return Error("technique " + Quoted(words_[1]) + " is declared twice");
    EffectTechnique technique;
    technique.name = std::string(words_[1]);
    const int start = lineNumber_;
    const bool closed = Block("technique " + Quoted(technique.name), [&] {
      // The pass blocks nest inside this Block and share words_ and lineNumber_. A pass's own
      // "end" is therefore consumed by PassBlock, and only the next "end" closes the technique.
      if (words_[0] != "pass") return Error("unknown technique key " + Quoted(words_[0]) + " (expected pass or end)");
      if (technique.passes.size() >= kMaxEffectPasses)
        return Error("technique " + Quoted(technique.name) + " has more than " + std::to_string(kMaxEffectPasses) +
                     " passes");
      return PassBlock(technique);
    });
    if (!closed) return false;
    if (technique.passes.empty()) {
      // An empty technique is reported at its own line rather than at its "end".
      lineNumber_ = start;
      return Error("technique " + Quoted(technique.name) + " has no pass");
    }
    out_.techniques.push_back(std::move(technique));
    return true;
  }

  bool PassBlock(EffectTechnique& technique) {
    // The pass name is optional: "pass" on its own makes an unnamed pass.
    if (words_.size() > 2) return Error("'pass' takes at most a name");
    if (words_.size() == 2 && !Name(words_[1], "pass")) return false;
    EffectPass pass;
    if (words_.size() == 2) pass.name = std::string(words_[1]);
    const int start = lineNumber_;
    std::string vertex, fragment;
    const bool closed = Block("pass", [&] {
      const std::string_view key = words_[0];
      if (key == "vertex" || key == "fragment") {
        // Shaders are held by name here; Finish later turns them into indices.
        std::string& slot = key == "vertex" ? vertex : fragment;
        if (!slot.empty()) return Error(Quoted(key) + " is given twice");
        if (!WordCount(2) || !Name(words_[1], "shader")) return false;
        slot = std::string(words_[1]);
        return true;
      }
      for (const PassKey& k : kPassKeys) {
        if (key != k.key) continue;
        // Repeats are looked for among the states this pass has already set, so "cull ccw" given
        // twice fails.
        for (const auto& [state, value] : pass.states)
          if (state == k.state) return Error(Quoted(key) + " is given twice");
        if (!WordCount(2)) return false;
        const auto value = WordValue(words_[1], k.values, key);
        if (!value) return false;
        // States keep the order they have in the file, each stored as its enumerator's numeric
        // value.
        pass.states.emplace_back(k.state, *value);
        return true;
      }
      return Error("unknown pass key " + Quoted(key) +
                   " (expected alphablend, srcblend, destblend, blendop, cull, zenable, zwrite, vertex or fragment)");
    });
    if (!closed) return false;
    // A vertex shader is optional, but every pass needs a fragment shader.
    if (fragment.empty()) {
      lineNumber_ = start;
      return Error("the pass has no fragment shader");
    }
    // The technique is added after its passes, so it will sit at the current end.
    pending_.push_back(
        {start, out_.techniques.size(), technique.passes.size(), std::move(vertex), std::move(fragment)});
    // The pass index stored in pending_ was the size before this push, which is this pass's
    // position.
    technique.passes.push_back(std::move(pass));
    return true;
  }

  // Passes may name shaders declared further down: they are resolved at the end.
  bool Finish() {
    // lineNumber_ is set to the pass's line, so a resolution error names that pass and not the end
    // of the file.
    for (const Pending& p : pending_) {
      lineNumber_ = p.line;
      EffectPass& pass = out_.techniques[p.technique].passes[p.pass];
      // An empty vertex name skips resolution and leaves the pass's vertexShader untouched.
      if (!p.vertex.empty() && !Resolve(p.vertex, ShaderStage::Vertex, pass.vertexShader)) return false;
      if (!Resolve(p.fragment, ShaderStage::Fragment, pass.fragmentShader)) return false;
    }
    // A file needs at least one technique, whatever shaders and parameters it declares.
    if (out_.techniques.empty()) return Error("the file declares no technique");
    return true;
  }

  // Shader names are unique across both stages, so the first match is the only one. A match of the
  // wrong stage fails instead of searching further.
  bool Resolve(const std::string& name, ShaderStage stage, int& index) {
    for (std::size_t s = 0; s < out_.shaders.size(); ++s) {
      if (out_.shaders[s].name != name) continue;
      if (out_.shaders[s].stage != stage)
        return Error("shader " + Quoted(name) + " is not a " + (stage == ShaderStage::Vertex ? "vertex" : "fragment") +
                     " shader");
      index = static_cast<int>(s);
      return true;
    }
    return Error("the pass names shader " + Quoted(name) + ", which the file does not declare");
  }

  // A pass's shader names waiting to be resolved, with the pass's line and the indices of its
  // technique and pass in out_.
  struct Pending {
    int line;
    std::size_t technique, pass;
    std::string vertex, fragment;
  };

  std::string_view text_;
  std::size_t position_ = 0;
  // Counts every line read, blank ones included. Block, ShaderBlock, TechniqueBlock, PassBlock and
  // Finish rewind it so that errors point at an opening line.
  int lineNumber_ = 0;
  std::string_view line_;
  std::vector<std::string_view> words_;
  std::vector<Pending> pending_;
  EffectDescription out_;
  // Once set, it stays set and keeps error_ frozen at the first message.
  bool failed_ = false;
  std::string error_;
};

}  // namespace

// Number of floats a parameter type holds: 0 for textures and for any value outside the enum.
std::size_t FloatCount(EffectParameterType type) {
  switch (type) {
    case EffectParameterType::Float:
      return 1;
    case EffectParameterType::Float2:
      return 2;
    case EffectParameterType::Float3:
      return 3;
    case EffectParameterType::Float4:
      return 4;
    case EffectParameterType::Float4x4:
      return 16;
    case EffectParameterType::Texture:
      break;
  }
  return 0;
}

Expected<EffectDescription> ParseEffectFile(std::span<const std::byte> bytes) {
  // The size is checked before the byte scan, so an oversized file is rejected without being
  // scanned.
  if (bytes.size() > kMaxEffectFileBytes)
    return Error{"the effect file has " + std::to_string(bytes.size()) + " bytes; at most " +
                 std::to_string(kMaxEffectFileBytes) + " are read"};
  // Text only: GLSL is ASCII, and a stray byte is more likely a damaged file.
  int line = 1;
  for (std::byte b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    if (c == '\n') ++line;
    // Printable ASCII from 0x20 to 0x7E is allowed, plus tab, CR and LF. Any other byte fails with
    // the line it is on, counted by LF.
    if (c != '\n' && c != '\r' && c != '\t' && (c < 0x20 || c > 0x7E)) {
      char hex[8];
      // "0x%02X" of one byte writes four characters and a NUL, which fit in the 8-byte buffer.
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return Error{"line " + std::to_string(line) + ": byte " + hex + " is not ASCII text"};
    }
  }
  // The view aliases bytes, so the caller's buffer must stay alive while Parser runs. Everything
  // kept in the result is copied into std::string fields.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return Parser(text).Run();
}

}  // namespace tl::gpu

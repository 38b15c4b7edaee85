// Reading effect files: what a good file declares, and a bad file of every
// kind refused with the line and the problem named.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gpu/effect_file.h"
#include "tests/gpu_effects/effect_test_support.h"

namespace tl::gpu::test {
namespace {

constexpr const char* kGoodFile = R"(# A comment line
tessaloom-effect 1

float gain 0.5           # a comment after a value
float2 offset -1 2.5e-1
float3 color
float4x4 WorldViewProj 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
texture Picture
  sampler PictureSampler
  minfilter linear
  magfilter point
  mipfilter linear
  addressu mirror
  addressv clamp
  empty white
end

technique Blended
  pass first
    alphablend on
    srcblend srcalpha
    destblend invsrcalpha
    blendop max
    cull none
    zenable off
    zwrite off
    vertex Move
    fragment Paint
  end
  pass
    fragment Paint
  end
end

vertex Move
void main() { gl_Position = WorldViewProj * vec4(aPosition.xyz, 1.0); }
end

fragment Paint
  void main() { fragColor = texture(PictureSampler, vTex0.xy) * gain; }
 end
)";

TEST(GpuEffectFile, GoodFileDeclaresItsParametersTechniquesAndCode) {
  auto parsed = ParseEffectFile(AsBytes(kGoodFile));
  ASSERT_TRUE(parsed) << parsed.error();
  const EffectDescription& d = *parsed;

  ASSERT_EQ(d.parameters.size(), 5u);
  EXPECT_EQ(d.parameters[0].name, "gain");
  EXPECT_EQ(d.parameters[0].type, EffectParameterType::Float);
  EXPECT_FLOAT_EQ(d.parameters[0].initial[0], 0.5f);
  EXPECT_EQ(d.parameters[1].type, EffectParameterType::Float2);
  EXPECT_FLOAT_EQ(d.parameters[1].initial[0], -1.0f);
  EXPECT_FLOAT_EQ(d.parameters[1].initial[1], 0.25f);
  EXPECT_EQ(d.parameters[2].type, EffectParameterType::Float3);
  EXPECT_FLOAT_EQ(d.parameters[2].initial[2], 0.0f);  // no values: zeros
  EXPECT_EQ(d.parameters[3].type, EffectParameterType::Float4x4);
  EXPECT_FLOAT_EQ(d.parameters[3].initial[5], 1.0f);
  EXPECT_FLOAT_EQ(d.parameters[3].initial[4], 0.0f);

  const EffectParameter& texture = d.parameters[4];
  EXPECT_EQ(texture.type, EffectParameterType::Texture);
  EXPECT_EQ(texture.sampler.name, "PictureSampler");
  EXPECT_EQ(texture.sampler.minFilter, TextureFilter::Linear);
  EXPECT_EQ(texture.sampler.magFilter, TextureFilter::Point);
  EXPECT_EQ(texture.sampler.mipFilter, TextureFilter::Linear);
  EXPECT_EQ(texture.sampler.addressU, TextureAddress::Mirror);
  EXPECT_EQ(texture.sampler.addressV, TextureAddress::Clamp);
  EXPECT_EQ(texture.sampler.empty, EmptyTexture::White);

  ASSERT_EQ(d.techniques.size(), 1u);
  const EffectTechnique& t = d.techniques[0];
  EXPECT_EQ(t.name, "Blended");
  ASSERT_EQ(t.passes.size(), 2u);
  EXPECT_EQ(t.passes[0].name, "first");
  const std::vector<std::pair<RenderState, std::uint32_t>> states = {
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha)},
      {RenderState::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha)},
      {RenderState::BlendOp, static_cast<std::uint32_t>(BlendOp::Max)},
      {RenderState::CullMode, static_cast<std::uint32_t>(Cull::None)},
      {RenderState::ZEnable, 0},
      {RenderState::ZWriteEnable, 0}};
  EXPECT_EQ(t.passes[0].states, states);
  EXPECT_TRUE(t.passes[1].states.empty());

  // Shaders may be declared after the passes that name them.
  ASSERT_EQ(d.shaders.size(), 2u);
  EXPECT_EQ(d.shaders[static_cast<std::size_t>(t.passes[0].vertexShader)].name, "Move");
  EXPECT_EQ(d.shaders[static_cast<std::size_t>(t.passes[0].fragmentShader)].name, "Paint");
  EXPECT_EQ(t.passes[1].vertexShader, -1);  // the fixed-function vertex stage
  // Code is kept as written, with the line it starts on.
  EXPECT_EQ(d.shaders[0].stage, ShaderStage::Vertex);
  EXPECT_EQ(d.shaders[0].firstLine, 36);
  EXPECT_EQ(d.shaders[0].code, "void main() { gl_Position = WorldViewProj * vec4(aPosition.xyz, 1.0); }\n");
  EXPECT_EQ(d.shaders[1].code, "  void main() { fragColor = texture(PictureSampler, vTex0.xy) * gain; }\n");
}

TEST(GpuEffectFile, WindowsLineEndingsReadTheSame) {
  std::string crlf;
  for (char c : std::string(kGoodFile)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto parsed = ParseEffectFile(AsBytes(crlf));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->techniques[0].passes.size(), 2u);
  EXPECT_EQ(parsed->shaders[0].code, "void main() { gl_Position = WorldViewProj * vec4(aPosition.xyz, 1.0); }\n");
}

// A file cut anywhere parses or fails with a message, never more.
TEST(GpuEffectFile, EveryTruncationIsRefusedOrComplete) {
  const std::string file = kGoodFile;
  int refused = 0;
  for (std::size_t length = 0; length < file.size(); ++length) {
    auto parsed = ParseEffectFile(AsBytes(file.substr(0, length)));
    if (!parsed) {
      ++refused;
      EXPECT_FALSE(parsed.error().empty()) << "cut at " << length;
    }
  }
  // The last shader closes on the last line: only dropping the final line break leaves a whole file.
  EXPECT_EQ(refused, static_cast<int>(file.size()) - 1);
}

struct BadFile {
  const char* label;
  std::string text;
  const char* message;  // a part of the expected message
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.label; }

class GpuEffectBadFile : public ::testing::TestWithParam<BadFile> {};

constexpr const char* kHeader = "tessaloom-effect 1\n";
constexpr const char* kTechnique =
    "fragment F\nvoid main() { fragColor = vec4(1.0); }\nend\n"
    "technique T\n  pass\n    fragment F\n  end\nend\n";

std::string WithTechnique(const std::string& body) { return kHeader + body + kTechnique; }

// `count` copies of `pattern`, each with its '@'s replaced by its number.
std::string Repeat(const std::string& pattern, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string copy = pattern;
    for (std::size_t at = copy.find('@'); at != std::string::npos; at = copy.find('@'))
      copy.replace(at, 1, std::to_string(i));
    out += copy;
  }
  return out;
}

TEST_P(GpuEffectBadFile, IsRefusedWithTheProblemNamed) {
  auto parsed = ParseEffectFile(AsBytes(GetParam().text));
  ASSERT_FALSE(parsed) << GetParam().label;
  EXPECT_NE(parsed.error().find(GetParam().message), std::string::npos)
      << GetParam().label << ": the message was: " << parsed.error();
}

INSTANTIATE_TEST_SUITE_P(
    GpuEffectFiles, GpuEffectBadFile,
    ::testing::Values(
        BadFile{"empty", "", "the file is empty"}, BadFile{"only comments", "# nothing\n\n", "the file is empty"},
        BadFile{"other format", "{ \"effect\": 1 }\n", "line 1: the file does not start with"},
        BadFile{"unknown version", "tessaloom-effect 2\n", "line 1: only version 1"},
        BadFile{"no technique", std::string(kHeader) + "float a\n", "declares no technique"},
        // Cut short
        BadFile{"cut in a texture", std::string(kHeader) + "texture T\n  sampler S\n",
                "line 2: texture 'T' has no 'end'"},
        BadFile{"cut in code", std::string(kHeader) + "float a\nfragment F\nvoid main() {\n",
                "line 3: shader 'F' has no 'end'"},
        BadFile{"cut in a pass", std::string(kHeader) + "technique T\n  pass\n    alphablend on\n",
                "line 3: pass has no 'end'"},
        BadFile{"cut in a value list", std::string(kHeader) + "float2 a 1", "a' of type float2 needs 2 initial values"},
        // Unknown keys
        BadFile{"unknown statement", WithTechnique("sampler S\n"), "line 2: unknown statement 'sampler'"},
        BadFile{"unknown texture key", WithTechnique("texture T\n  sampler S\n  bordercolor 0\nend\n"),
                "line 4: unknown texture key 'bordercolor'"},
        BadFile{"unknown pass key", std::string(kHeader) + "technique T\n  pass\n    alphatest on\n  end\nend\n",
                "line 4: unknown pass key 'alphatest'"},
        BadFile{"unknown technique key", std::string(kHeader) + "technique T\n  fragment F\nend\n",
                "line 3: unknown technique key 'fragment'"},
        BadFile{"unknown value", WithTechnique("texture T\n  sampler S\n  minfilter anisotropic\nend\n"),
                "line 4: 'anisotropic' is not a value of minfilter"},
        BadFile{"mag filter none", WithTechnique("texture T\n  sampler S\n  magfilter none\nend\n"),
                "magfilter cannot be none"},
        BadFile{"unknown blend", std::string(kHeader) + "technique T\n  pass\n    srcblend half\n  end\nend\n",
                "'half' is not a value of srcblend"},
        BadFile{"stray end", WithTechnique("end\n"), "line 2: 'end' without a block"},
        // Parameters of a wrong type or with wrong values
        BadFile{"unknown type", WithTechnique("float5 a\n"), "line 2: unknown statement 'float5'"},
        BadFile{"text for a number", WithTechnique("float2 a 1 x\n"), "'x' is not a number"},
        BadFile{"number with a tail", WithTechnique("float a 1.5f\n"), "'1.5f' is not a number"},
        BadFile{"infinite number", WithTechnique("float a 1e99\n"), "'1e99' is not a number"},
        BadFile{"too many values", WithTechnique("float a 1 2\n"), "needs 1 initial value or none, found 2"},
        BadFile{"matrix short of values", WithTechnique("float4x4 m 1 0 0 0\n"), "needs 16 initial values"},
        BadFile{"texture with values", WithTechnique("texture T 1\n"), "'texture' takes 1 value, found 2"},
        BadFile{"duplicate parameter", WithTechnique("float a\nfloat2 a\n"), "line 3: parameter 'a' is declared twice"},
        BadFile{"sampler named as a parameter", WithTechnique("float S\ntexture T\n  sampler S\n  empty black\nend\n"),
                "sampler 'S' is declared twice"},
        BadFile{"reserved name", WithTechnique("float gl_Position\n"), "keeps for itself"},
        BadFile{"varying name", WithTechnique("float4 vTex0\n"), "keeps for itself"},
        BadFile{"not a name", WithTechnique("float 2x\n"), "'2x' is not a name"},
        BadFile{"long name", WithTechnique("float " + std::string(65, 'n') + "\n"), "is not a name"},
        BadFile{"texture without sampler", WithTechnique("texture T\n  empty black\nend\n"),
                "texture 'T' names no sampler"},
        BadFile{"texture without fallback", WithTechnique("texture T\n  sampler S\nend\n"),
                "does not say what it reads when empty"},
        BadFile{"key given twice", WithTechnique("texture T\n  sampler S\n  empty black\n  empty white\nend\n"),
                "line 5: 'empty' is given twice"},
        // Techniques, passes and shaders
        BadFile{"pass without fragment shader",
                std::string(kHeader) + "technique T\n  pass\n    cull none\n  end\nend\n",
                "line 3: the pass has no fragment shader"},
        BadFile{"technique without pass", std::string(kHeader) + "technique T\nend\n",
                "line 2: technique 'T' has no pass"},
        BadFile{"missing shader", std::string(kHeader) + "technique T\n  pass\n    fragment Nowhere\n  end\nend\n",
                "line 3: the pass names shader 'Nowhere', which the file does not declare"},
        BadFile{
            "vertex code as fragment",
            std::string(kHeader) + "vertex V\nvoid main() {}\nend\ntechnique T\n  pass\n    fragment V\n  end\nend\n",
            "shader 'V' is not a fragment shader"},
        BadFile{"duplicate technique", WithTechnique("") + "technique T\n  pass\n    fragment F\n  end\nend\n",
                "technique 'T' is declared twice"},
        BadFile{"macro in code", WithTechnique("fragment M\n  #define A B B\nvoid main() {}\nend\n"),
                "line 3: shader 'M': preprocessor directives are not allowed"},
        BadFile{"duplicate shader", WithTechnique("fragment F\nend\n"), "shader 'F' is declared twice"},
        // Limits
        BadFile{"five textures", WithTechnique(Repeat("texture T@\n  sampler S@\n  empty black\nend\n", 5)),
                "more than 4 textures"},
        BadFile{"too many parameters", WithTechnique(Repeat("float p@\n", 65)), "more than 64 parameters"},
        BadFile{"too many passes",
                WithTechnique("technique Many\n" + Repeat("  pass p@\n    fragment F\n  end\n", 9) + "end\n"),
                "has more than 8 passes"},
        BadFile{"too many techniques", WithTechnique(Repeat("technique T@\n  pass\n    fragment F\n  end\nend\n", 33)),
                "more than 32 techniques"},
        BadFile{"too many shaders", WithTechnique(Repeat("fragment S@\nend\n", 33)), "more than 32 shaders"},
        BadFile{"too large", WithTechnique(std::string(300 * 1024, '\n')), "at most 262144 are read"},
        // Not text
        BadFile{"zero byte", std::string(kHeader) + std::string("float a\0", 8) + "\n",
                "line 2: byte 0x00 is not ASCII"},
        BadFile{"eight-bit byte", std::string(kHeader) + "# caf\xC3\xA9\n", "line 2: byte 0xC3 is not ASCII"}),
    [](const ::testing::TestParamInfo<BadFile>& param) {
      std::string name = param.param.label;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace tl::gpu::test

// Effects drawn on the headless device: techniques chosen by name, parameters
// by name, empty textures, GLSL that does not build, and programs built once.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/gpu_effects/effect_test_support.h"

namespace tl::gpu::test {
namespace {

using GpuEffectDraw = GpuEffectTest;

constexpr const char* kTwoTechniques = R"(tessaloom-effect 1
float4 tint 0.2 0.4 0.6 1
float gain 1

fragment Flat
void main() { fragColor = tint * gain; }
end

fragment Ramp
void main() { fragColor = vec4(vTex0.x * gain, vTex0.y, tint.b, 1.0); }
end

technique Flat
  pass
    fragment Flat
  end
end

technique Ramp
  pass
    fragment Ramp
  end
end

# The same code as Flat: it shares Flat's programs.
technique FlatAgain
  pass
    alphablend off
    fragment Flat
  end
end
)";

// Flat: tint × gain everywhere.
Argb FlatColor(std::array<float, 4> tint, float gain) {
  return FromFloats(tint[0] * gain, tint[1] * gain, tint[2] * gain, tint[3] * gain);
}

// Ramp at pixel (x, y) of a quad from x0 to x0 + width over the full height:
// the coordinates at pixel centres are (x − x0) / width and y / height.
Argb RampColor(int x, int y, int x0, int width, float gain, float blue) {
  const float u = static_cast<float>(x - x0) / static_cast<float>(width);
  const float v = static_cast<float>(y) / static_cast<float>(GpuEffectTest::kTargetHeight);
  return FromFloats(u * gain, v, blue, 1.0f);
}

TEST_F(GpuEffectDraw, TwoTechniquesWithNamedParameters) {
  auto effect = Load(kTwoTechniques);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->CurrentTechnique(), "Flat");  // the first is current
  device->Clear(ClearFlags::Target, 0xFF000000, 1.0f);
  const std::array<float, 4> tint = {0.25f, 0.5f, 0.75f, 1.0f};
  effect->SetFloatArray("tint", tint);
  effect->SetFloat("gain", 0.8f);

  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, 32, kHeight); });
  ASSERT_TRUE(effect->SetTechnique("Ramp"));
  DrawPasses(*effect, [&] { DrawRhwQuad(32, 0, kWidth, kHeight); });

  const Picture picture = BackBuffer();
  for (int y : {0, 17, 47}) {
    for (int x : {0, 13, 31}) EXPECT_PRED3(Near, picture.At(x, y), FlatColor(tint, 0.8f), 1) << x << ", " << y;
    for (int x : {32, 40, 63})
      EXPECT_PRED3(Near, picture.At(x, y), RampColor(x, y, 32, 32, 0.8f, 0.75f), 1) << x << ", " << y;
  }
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GpuEffectDraw, AnUnknownTechniqueKeepsTheCurrentOne) {
  auto effect = Load(kTwoTechniques);
  ASSERT_NE(effect, nullptr);
  ASSERT_TRUE(effect->SetTechnique("Ramp"));
  for (const char* name : {"Missing", "", "ramp", "Ramp "}) {
    EXPECT_FALSE(effect->HasTechnique(name)) << name;
    EXPECT_FALSE(effect->SetTechnique(name)) << name;
    EXPECT_EQ(effect->CurrentTechnique(), "Ramp");
  }
  EXPECT_TRUE(effect->HasTechnique("Flat"));
  EXPECT_EQ(effect->CurrentTechnique(), "Ramp") << "asking changes nothing";
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  const Picture picture = BackBuffer();
  for (int x : {0, 30, 63}) EXPECT_PRED3(Near, picture.At(x, 20), RampColor(x, 20, 0, kWidth, 1.0f, 0.6f), 1);
}

TEST_F(GpuEffectDraw, UndeclaredNamesAndOtherKindsOfParameterAreIgnored) {
  auto effect = Load(kTwoTechniques);
  ASSERT_NE(effect, nullptr);
  const std::array<float, 4> four = {0.9f, 0.9f, 0.9f, 0.9f};
  effect->SetFloat("Scale", 3.0f);
  effect->SetFloatArray("direction", four);
  effect->SetFloatArray("", four);
  effect->SetFloat("Gain", 0.1f);         // names are case-sensitive
  effect->SetMatrix("tint", Identity());  // a float4 is no matrix
  effect->SetMatrix("WorldViewProj", Identity());
  effect->SetTexture("tint", MakeTexture(1, 1, {0xFFFF0000}));  // a float4 is no texture
  effect->SetTexture("Mask", MakeTexture(1, 1, {0xFFFF0000}));
  effect->SetFloatArray("gain", {});

  std::array<float, 16> out{};
  EXPECT_EQ(effect->GetFloatArray("Scale", out), 0u);
  ASSERT_EQ(effect->GetFloatArray("tint", out), 4u);
  EXPECT_EQ((std::array<float, 4>{out[0], out[1], out[2], out[3]}), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 1.0f}));
  ASSERT_EQ(effect->GetFloatArray("gain", out), 1u);
  EXPECT_FLOAT_EQ(out[0], 1.0f);

  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  EXPECT_PRED3(Near, BackBuffer().At(10, 10), FlatColor({0.2f, 0.4f, 0.6f, 1.0f}, 1.0f), 1);
  EXPECT_TRUE(misuses.empty());
}

TEST_F(GpuEffectDraw, FloatArraysFillTheLeadingValuesAndDropTheRest) {
  auto effect = Load(kTwoTechniques);
  ASSERT_NE(effect, nullptr);
  const std::vector<float> nine = {0.1f, 0.3f, 0.5f, 0.7f, 9, 9, 9, 9, 9};
  effect->SetFloatArray("tint", nine);  // four taken
  effect->SetFloatArray("gain", nine);  // one taken
  const float one = 0.9f;
  effect->SetFloatArray("tint", std::span(&one, 1));  // only x changes

  std::array<float, 4> tint{};
  ASSERT_EQ(effect->GetFloatArray("tint", tint), 4u);
  EXPECT_EQ(tint, (std::array<float, 4>{0.9f, 0.3f, 0.5f, 0.7f}));
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  EXPECT_PRED3(Near, BackBuffer().At(5, 5), FlatColor(tint, 0.1f), 1);
}

TEST_F(GpuEffectDraw, ParametersStayOnTheEffectAcrossUsersFramesAndDraws) {
  auto effect = Load(kTwoTechniques);
  ASSERT_NE(effect, nullptr);
  std::shared_ptr<Effect> otherUser = effect;
  effect->SetFloat("gain", 0.5f);
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  ASSERT_TRUE(device->EndScene());
  ASSERT_TRUE(device->Present());
  ASSERT_TRUE(device->BeginScene());
  device->Clear(ClearFlags::Target, 0xFF000000, 1.0f);

  // The next frame, through the other reference, without setting anything;
  // a change inside the pass reaches the pass's next draw.
  ASSERT_EQ(otherUser->Begin(), 1);
  ASSERT_TRUE(otherUser->BeginPass(0));
  DrawRhwQuad(0, 0, 32, kHeight);
  otherUser->SetFloat("gain", 1.0f);
  DrawRhwQuad(32, 0, kWidth, kHeight);
  otherUser->EndPass();
  otherUser->End();

  const Picture picture = BackBuffer();
  const std::array<float, 4> tint = {0.2f, 0.4f, 0.6f, 1.0f};
  EXPECT_PRED3(Near, picture.At(10, 10), FlatColor(tint, 0.5f), 1);
  EXPECT_PRED3(Near, picture.At(50, 10), FlatColor(tint, 1.0f), 1);
}

TEST_F(GpuEffectDraw, EmptyTexturesReadTheDeclaredFallback) {
  auto effect = Load(R"(tessaloom-effect 1
texture A
  sampler ASampler
  empty white
end
texture B
  sampler BSampler
  empty black
end
texture C
  sampler CSampler
  empty transparent
end
fragment Pick
void main() {
  vec2 uv = vTex0.xy;
  fragColor = uv.x < 0.33 ? texture(ASampler, uv) : uv.x < 0.66 ? texture(BSampler, uv) : texture(CSampler, uv);
}
end
technique Main
  pass
    fragment Pick
  end
end
)");
  ASSERT_NE(effect, nullptr);
  device->Clear(ClearFlags::Target, 0x80808080, 1.0f);
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  Picture picture = BackBuffer();
  EXPECT_EQ(picture.At(5, 20), 0xFFFFFFFFu);
  EXPECT_EQ(picture.At(32, 20), 0xFF000000u);
  EXPECT_EQ(picture.At(60, 20), 0x00000000u);

  // A texture replaces the fallback; emptying the parameter brings it back.
  effect->SetTexture("A", MakeTexture(1, 1, {0xFFFF0000}));
  effect->SetTexture("B", MakeTexture(1, 1, {0x8000FF00}));
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  picture = BackBuffer();
  EXPECT_EQ(picture.At(5, 20), 0xFFFF0000u);
  EXPECT_EQ(picture.At(32, 20), 0x8000FF00u);
  effect->SetTexture("A", nullptr);
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  EXPECT_EQ(BackBuffer().At(5, 20), 0xFFFFFFFFu);
}

TEST_F(GpuEffectDraw, ProgramsAreBuiltOnceAndSharedByTechniquesWithTheSameCode) {
  auto effect = Load(kTwoTechniques);
  ASSERT_NE(effect, nullptr);
  UsePixelTransforms(kWidth, kHeight);
  device->SetRenderState(RenderState::Lighting, false);
  auto frame = [&] {
    ASSERT_TRUE(device->EndScene());
    ASSERT_TRUE(device->Present());
    ASSERT_TRUE(device->BeginScene());
  };
  // Effect quads: built with the effect.
  for (const char* technique : {"Flat", "Ramp"}) {
    ASSERT_TRUE(effect->SetTechnique(technique));
    DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
  }
  EXPECT_EQ(device->CurrentFrameStats().programsCompiled, 0u);
  // Another vertex format: built at its first draw, and FlatAgain shares it.
  ASSERT_TRUE(effect->SetTechnique("Flat"));
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  EXPECT_EQ(device->CurrentFrameStats().programsCompiled, 1u);
  ASSERT_TRUE(effect->SetTechnique("FlatAgain"));
  DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  EXPECT_EQ(device->CurrentFrameStats().programsCompiled, 1u);
  frame();
  // Later frames build nothing.
  for (const char* technique : {"Flat", "Ramp", "FlatAgain"}) {
    ASSERT_TRUE(effect->SetTechnique(technique));
    DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
    DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  }
  frame();
  EXPECT_EQ(device->LastFrameStats().programsCompiled, 1u) << "Ramp's pre-transformed program, once";
  for (const char* technique : {"Flat", "Ramp", "FlatAgain"}) {
    ASSERT_TRUE(effect->SetTechnique(technique));
    DrawPasses(*effect, [&] { DrawWorldQuad(0, 0, kWidth, kHeight); });
    DrawPasses(*effect, [&] { DrawRhwQuad(0, 0, kWidth, kHeight); });
  }
  frame();
  EXPECT_EQ(device->LastFrameStats().programsCompiled, 0u);
  EXPECT_EQ(device->LastFrameStats().draws, 6u);
}

struct BadCode {
  const char* label;
  std::string vertex;  // empty: the fixed-function vertex stage
  std::string fragment;
  std::vector<const char*> message;  // parts of the expected message
};

void PrintTo(const BadCode& code, std::ostream* out) { *out << code.label; }

class GpuEffectBadCode : public GpuEffectTest, public ::testing::WithParamInterface<BadCode> {};

TEST_P(GpuEffectBadCode, GivesNoEffectAndTheCompilersMessage) {
  const BadCode& bad = GetParam();
  std::string file = "tessaloom-effect 1\nfloat gain 1\n";  // the code starts on line 4
  if (!bad.vertex.empty()) file += "vertex V\n" + bad.vertex + "\nend\n";
  file += "fragment F\n" + bad.fragment + "\nend\n";
  file += "technique Good\n  pass\n    fragment Good\n  end\nend\n";
  file += "technique Bad\n  pass\n" + std::string(bad.vertex.empty() ? "" : "    vertex V\n") +
          "    fragment F\n  end\nend\n";
  file += "fragment Good\nvoid main() { fragColor = vec4(gain); }\nend\n";
  const std::string message = LoadError(file);
  for (const char* part : bad.message) EXPECT_NE(message.find(part), std::string::npos) << bad.label << ": " << message;
  EXPECT_EQ(message.find("#version"), std::string::npos) << "the message should not repeat the source";
}

INSTANTIATE_TEST_SUITE_P(
    GpuEffectCode, GpuEffectBadCode,
    ::testing::Values(BadCode{"syntax",
                              "",
                              "void main() {\n  fragColor = vec4(1.0)\n}",
                              {"technique 'Bad', pass 0: shader 'F'", "fragment shader does not compile", "0:6("}},
                      BadCode{"undeclared name",
                              "",
                              "void main() { fragColor = vec4(brightness); }",
                              {"shader 'F'", "fragment shader does not compile", "brightness"}},
                      BadCode{"parameter used as another type",
                              "",
                              "void main() { fragColor = gain; }",
                              {"shader 'F'", "fragment shader does not compile"}},
                      BadCode{"function never defined",
                              "",
                              "vec4 shade();\nvoid main() { fragColor = shade(); }",
                              {"shader 'F'", "does not link", "shade"}},
                      BadCode{"vertex code",
                              "void main() { gl_Position = aPosition * gain }",
                              "void main() { fragColor = vec4(1.0); }",
                              {"shader 'F' with 'V'", "vertex shader does not compile", "0:4("}},
                      BadCode{
                          "no main", "", "void paint() { fragColor = vec4(1.0); }", {"shader 'F'", "does not link"}}),
    [](const ::testing::TestParamInfo<BadCode>& param) {
      std::string name = param.param.label;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
}  // namespace tl::gpu::test

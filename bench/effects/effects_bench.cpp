// The cost of each stock effect's pass over the whole picture against the
// plain picture quad (one texture through the fixed-function pipeline), on a
// headless device at 1280 × 720 and 1920 × 1080. Each pass draws the picture
// quad once through the technique the layers use, with the stock pictures and
// a mask over part of the picture, then waits for the GPU. Run a Release (or
// RelWithDebInfo) build on a quiet machine:
//
//   tl_effects_bench [--benchmark_repetitions=5]
//   tl_effects_bench --save-pictures=DIR   # also writes DIR/<effect>.png at 1280 × 720
//
// The table at the end gives each pass's time and its ratio to the plain quad.
// The fire's pass covers the whole picture here, more than a fire area does.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/effect.h"
#include "platform/gpu/headless.h"
#include "platform/gpu/picture_texture.h"
#include "tools/assetgen/effect_pictures.h"
#include "tools/assetgen/stock_pictures.h"

namespace tl::bench {
namespace {

using gpu::Device;
using gpu::Effect;
using gpu::Texture;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}};

std::string SizeName(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

Matrix PixelOrtho(float w, float h) {
  // One unit a pixel, (0, 0) top-left, y down, z from -5000 to 5000 into 0..1 (row vectors).
  Matrix m;
  m.m[0][0] = 2 / w;
  m.m[1][1] = -2 / h;
  m.m[2][2] = 1.0f / 10000;
  m.m[3][0] = -1;
  m.m[3][1] = 1;
  m.m[3][2] = 0.5f;
  m.m[3][3] = 1;
  return m;
}
Matrix IdentityMatrix() {
  Matrix m;
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

// A mask as painted in the authoring tool: a soft ellipse over the lower middle of the picture.
DecodedImage EllipseMask(std::uint32_t width, std::uint32_t height) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pitch = width * 4;
  image.hasAlpha = true;
  image.frames.resize(1);
  auto& bytes = image.frames[0].pixels;
  bytes.resize(std::size_t{image.pitch} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 0.5f,
                  v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 0.68f;
      const float r = std::sqrt(u * u / 0.16f + v * v / 0.07f);
      const float a = std::clamp((1.0f - r) * 8.0f, 0.0f, 1.0f);
      bytes[(std::size_t{y} * width + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
  }
  return image;
}

struct Quad {
  float x, y, z, u, v;
};

// A device of one size with the stock pictures and the picture quad.
class Stage {
 public:
  static Stage* For(Size size) {
    static std::map<int, std::unique_ptr<Stage>> stages;
    auto& stage = stages[size.width];
    if (!stage) {
      auto made = gpu::CreateHeadlessDevice(size.width, size.height);
      if (!made) {
        std::fprintf(stderr, "no headless device: %s\n", made.error().c_str());
        return nullptr;
      }
      stage.reset(new Stage(std::move(*made), size));
    }
    return stage.get();
  }

  Device& device() { return *device_; }
  Size size() const { return size_; }
  const std::string& misuse() const { return misuse_; }

  std::shared_ptr<Texture> picture, mask, noise, bump, flames, bolt, glow;

  void DrawQuad() {
    const float w = static_cast<float>(size_.width), h = static_cast<float>(size_.height);
    // The picture quad's strip order: (0, H), (0, 0), (W, H), (W, 0).
    const Quad quad[4] = {{0, h, 0, 0, 1}, {0, 0, 0, 0, 0}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}};
    device_->SetFVF(gpu::Fvf::Xyz | gpu::Fvf::Tex1);
    device_->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2,
                             std::as_bytes(std::span<const Quad>(quad)), sizeof(Quad));
  }

  // The GPU work done: the frame ends and the driver finishes it.
  void Finish() {
    device_->EndScene();
    device_->Present();
    glFinish();  // Present left the device's context current
    device_->BeginScene();
  }

 private:
  Stage(std::unique_ptr<Device> device, Size size) : device_(std::move(device)), size_(size) {
    device_->SetMisuseHandler([this](std::string_view message) { misuse_ = message; });
    Device& d = *device_;
    picture = gpu::CreateTextureFromImage(d, assetgen::DrawBackground());
    mask = gpu::CreateTextureFromImage(d, EllipseMask(static_cast<std::uint32_t>(size.width) / 2,
                                                      static_cast<std::uint32_t>(size.height) / 2));
    noise = gpu::CreateTextureFromImage(d, assetgen::DrawNoise(), 0);
    bump = gpu::CreateTextureFromImage(d, assetgen::DrawWaterBump(), 0);
    flames = gpu::CreateTextureFromImage(d, assetgen::DrawFirePattern(), 0);
    bolt = gpu::CreateTextureFromImage(d, assetgen::DrawJaggedBolt());
    // The gathered glow of a discharge, as Blend_Max leaves it (colour times
    // alpha): bolts' glow across the picture.
    DecodedImage gathered = assetgen::DrawPlasmaBolt();
    for (std::size_t i = 0; i < gathered.frames[0].pixels.size(); i += 4) {
      std::uint8_t* p = &gathered.frames[0].pixels[i];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
    }
    glow = gpu::CreateTextureFromImage(d, gathered);
    d.SetRenderState(gpu::RenderState::Lighting, false);
    d.SetRenderState(gpu::RenderState::ZEnable, false);
    d.SetTransform(gpu::TransformType::World, IdentityMatrix());
    d.SetTransform(gpu::TransformType::View, IdentityMatrix());
    d.SetTransform(gpu::TransformType::Projection,
                   PixelOrtho(static_cast<float>(size.width), static_cast<float>(size.height)));
    d.SetSamplerState(0, gpu::SamplerState::MinFilter, static_cast<std::uint32_t>(gpu::TextureFilter::Linear));
    d.SetSamplerState(0, gpu::SamplerState::MagFilter, static_cast<std::uint32_t>(gpu::TextureFilter::Linear));
    d.BeginScene();
  }

  std::unique_ptr<Device> device_;
  Size size_;
  std::string misuse_;
};

// One stock effect with the values its layer sets at a moment of playing.
struct Kind {
  const char* name;
  const char* file;
  const char* technique;
  std::function<void(Stage&, Effect&)> prepare;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds{
      {"waves", "waves.effect", "MainFX",
       [](Stage&, Effect& e) {
         const float direction[2] = {-0.94f, -0.34f}, cross[2] = {0.34f, -0.94f};
         e.SetFloatArray("direction", direction);
         e.SetFloatArray("direction_n", cross);
         e.SetFloat("frequency", 38.46f);
         e.SetFloat("amplitude", 0.0125f);
         e.SetFloat("time", 3.2f);
       }},
      {"background_copy", "background_copy.effect", "MainFX",
       [](Stage&, Effect& e) {
         const float offset[2] = {0.1f, -0.1f};
         e.SetFloatArray("offset", offset);
       }},
      {"light", "light.effect", "MainFX", [](Stage&, Effect& e) { e.SetFloat("multiplier", 0.4f); }},
      {"move", "move.effect", "MainFX",
       [](Stage&, Effect& e) {
         const float direction[2] = {0.008f, -0.004f};
         e.SetFloatArray("Direction", direction);
       }},
      {"pattern_brush", "pattern_brush.effect", "Main",
       [](Stage& s, Effect& e) {
         e.SetTexture("Pattern", s.bump);
         const float c = std::cos(0.4f), sn = std::sin(0.4f), k = 5.0f;
         const float transf[4] = {k * c, k * sn, -k * sn, k * c}, offset[2] = {0.1f, 0.2f}, scale[2] = {1, 1};
         e.SetFloatArray("coord_transf", transf);
         e.SetFloatArray("offset", offset);
         e.SetFloatArray("scale", scale);
       }},
      {"underwater", "underwater.effect", "Main",
       [](Stage& s, Effect& e) {
         const float f = 9.9f, aspect = static_cast<float>(s.size().width) / static_cast<float>(s.size().height);
         const float frequency[2] = {f * aspect, f};
         e.SetFloatArray("frequency", frequency);
         e.SetFloat("amplitude", 0.00625f);
         e.SetFloat("time", 2.0f);
         e.SetTexture("Mask", nullptr);
       }},
      {"water", "water.effect", "MainFX",
       [](Stage& s, Effect& e) {
         const float p = 1.7f, a = 0.02f, b = 4.5f * p;
         const float trans[4] = {a * std::cos(b), -a * std::sin(b), a * std::sin(b), a * std::cos(b)};
         const float aspect = static_cast<float>(s.size().width) / static_cast<float>(s.size().height);
         const float scale[2] = {aspect / 0.6f, 1 / 0.6f};
         const float dir[2] = {0.766f, 0.643f};
         const float d1[2] = {-dir[0] * 45.45f, -dir[1] * 45.45f}, d2[2] = {-dir[0] * 0.0025f, -dir[1] * 0.0025f};
         const float p1[3] = {-0.998f, -1, -0.998f}, p2[3] = {1, 1.0327f, 1}, vhalf[3] = {0.447f, 0.894f, 0};
         const float tint[3] = {0.80f, 0.92f, 1.0f};
         e.SetTexture("BumpMap", s.bump);
         e.SetFloatArray("BampTrans", trans);
         e.SetFloatArray("Scale", scale);
         e.SetFloatArray("Direction1", d1);
         e.SetFloatArray("Direction2", d2);
         e.SetFloatArray("P1", p1);
         e.SetFloatArray("P2", p2);
         e.SetFloatArray("Vhalf", vhalf);
         e.SetFloatArray("Color", tint);
         e.SetFloat("Time", 2 * p);
         e.SetFloat("Shadows", 0.3f);
       }},
      {"fire", "fire.effect", "Main",
       [](Stage& s, Effect& e) {
         const float p = 3.1f;
         const float c11[2] = {0, 1.3f * p}, c12[2] = {0, 2.1f * p}, c13[2] = {0, 2.3f * p};
         const float k1[3] = {1, 0, 0}, k2[3] = {0, 1, 0};
         const float size[2] = {static_cast<float>(s.size().width), static_cast<float>(s.size().height)};
         e.SetMatrix("WorldViewProj", PixelOrtho(size[0], size[1]));
         e.SetFloatArray("PictureSize", size);
         e.SetTexture("Noise", s.noise);
         e.SetTexture("Pattern", s.flames);
         e.SetFloatArray("c11", c11);
         e.SetFloatArray("c12", c12);
         e.SetFloatArray("c13", c13);
         e.SetFloatArray("ColorK1", k1);
         e.SetFloatArray("ColorK2", k2);
         e.SetFloat("Brightness", 0.3f);
         e.SetFloat("Density", 0.0f);
       }},
      {"glow_screen", "glow.effect", "Blend_Screen",
       [](Stage& s, Effect& e) {
         const float colour[4] = {0, 0.6f, 1, 1};
         e.SetFloatArray("BlendColor", colour);
         e.SetTexture("Texture1", s.picture);
         e.SetTexture("Texture2", s.glow);
       }},
  };
  return kinds;
}

std::string ReadEffect(const char* file) {
  std::ifstream in(std::string(TL_EFFECTS_DIR) + "/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<Effect> Prepared(Stage& stage, const Kind& kind, std::string& error) {
  const std::string text = ReadEffect(kind.file);
  auto made = gpu::CreateEffect(stage.device(), std::as_bytes(std::span<const char>(text.data(), text.size())));
  if (!made) {
    error = std::string(kind.file) + ": " + made.error();
    return nullptr;
  }
  std::shared_ptr<Effect> effect = *made;
  effect->SetTechnique(kind.technique);
  effect->SetTexture("Background", stage.picture);
  effect->SetTexture("Mask", stage.mask);
  const float aspect = static_cast<float>(stage.size().width) / static_cast<float>(stage.size().height);
  const float scale[2] = {aspect, 1};
  effect->SetFloatArray("Scale", scale);
  kind.prepare(stage, *effect);
  return effect;
}

void DrawThrough(Stage& stage, Effect& effect) {
  for (int pass = 0, passes = effect.Begin(); pass < passes; ++pass) {
    effect.BeginPass(pass);
    stage.DrawQuad();
    effect.EndPass();
  }
  effect.End();
}

void DrawPlain(Stage& stage) {
  stage.device().SetTexture(0, stage.picture);
  stage.DrawQuad();
}

void PlainQuad(benchmark::State& state, Size size) {
  Stage* stage = Stage::For(size);
  if (stage == nullptr) return state.SkipWithError("no headless device");
  for (int i = 0; i < 3; ++i) DrawPlain(*stage), stage->Finish();
  for (auto _ : state) {
    DrawPlain(*stage);
    stage->Finish();
  }
  if (!stage->misuse().empty()) state.SkipWithError(stage->misuse().c_str());
}

void EffectPass(benchmark::State& state, const Kind& kind, Size size) {
  Stage* stage = Stage::For(size);
  if (stage == nullptr) return state.SkipWithError("no headless device");
  std::string error;
  const auto effect = Prepared(*stage, kind, error);
  if (!effect) return state.SkipWithError(error.c_str());
  for (int i = 0; i < 3; ++i) DrawThrough(*stage, *effect), stage->Finish();
  for (auto _ : state) {
    DrawThrough(*stage, *effect);
    stage->Finish();
  }
  if (!stage->misuse().empty()) state.SkipWithError(stage->misuse().c_str());
}

// The console table, then every pass against the plain quad of its size.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median of the repetitions counts.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration && !medians_.contains(run.run_name.function_name)) || median)
        results_[run.run_name.function_name] = run.GetAdjustedRealTime();
      if (median) medians_.insert(run.run_name.function_name);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Size& s : kSizes) {
      const auto plain = results_.find("plain_quad/" + SizeName(s));
      if (plain == results_.end()) continue;
      std::printf("\n%-28s %10s %8s\n", ("pass at " + SizeName(s)).c_str(), "ms", "ratio");
      std::printf("%-28s %10.3f %8.2f\n", "plain_quad", plain->second, 1.0);
      for (const Kind& kind : Kinds()) {
        const auto found = results_.find(std::string(kind.name) + "/" + SizeName(s));
        if (found == results_.end()) continue;
        std::printf("%-28s %10.3f %8.2f\n", kind.name, found->second, found->second / plain->second);
      }
    }
  }

 private:
  std::map<std::string, double> results_;
  std::set<std::string> medians_;
};

// Draws each kind at 1280 × 720 over the stock background and saves it.
int SavePictures(const std::filesystem::path& folder) {
  Stage* stage = Stage::For(kSizes[0]);
  if (stage == nullptr) return 1;
  for (const Kind& kind : Kinds()) {
    std::string error;
    const auto effect = Prepared(*stage, kind, error);
    if (!effect) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    DrawPlain(*stage);
    DrawThrough(*stage, *effect);
    stage->Finish();
    const auto path = folder / (std::string(kind.name) + ".png");
    const auto saved = gpu::SaveSurfacePng(*stage->device().GetBackBuffer(), path);
    if (!saved) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), saved.error().c_str());
      return 1;
    }
    std::printf("saved %s\n", path.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace tl::bench

int main(int argc, char** argv) {
  using namespace tl::bench;
  constexpr std::string_view kSave = "--save-pictures=";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kSave)) {
      if (const int failed = SavePictures(std::string(arg.substr(kSave.size())))) return failed;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  for (const Size& s : kSizes) {
    benchmark::RegisterBenchmark(("plain_quad/" + SizeName(s)).c_str(), PlainQuad, s)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const Kind& kind : Kinds()) {
      benchmark::RegisterBenchmark((std::string(kind.name) + "/" + SizeName(s)).c_str(), EffectPass, kind, s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// Loading a resource store that embeds 22 pictures of 1600 × 900 (11 JPEG,
// 11 PNG, made here) against only decoding the same pictures, in one run so
// that the ratio compares like with like. Decoding is the floor: the store
// reads the archive, copies each picture's bytes out of it once and decodes;
// the ratio shows what the reading and the bookkeeping cost on top.
//
//   decode              every picture through DecodeImage
//   load_decode_only    DS_DocResManager::Read with a device that only decodes
//   load_gpu            the same on a headless device: decoding plus uploading;
//                       the counter device_ms is the part spent making textures
//   decode_and_upload   decode and upload without the store, all 22 textures kept
//                       alive as the store keeps them: the floor of load_gpu
//
// On Mesa's software driver the upload time swings with the driver's memory
// state (the first rounds after start are slower), so compare device_ms with
// the total to see the store's own share.

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "document/doc_res_gpu.h"
#include "document/doc_res_manager.h"
#include "platform/gpu/headless.h"
#include "platform/gpu/picture_texture.h"
#include "platform/image/image_decode.h"
#include "platform/image/png_encode.h"

namespace tl::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 1600;
constexpr std::uint32_t kHeight = 900;
constexpr int kPictures = 22;

// A picture with the smooth gradients and fine detail of a photograph, different
// for each seed.
DecodedImage MakePicture(int seed) {
  DecodedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.pitch = kWidth * 4;
  image.frames.resize(1);
  auto& pixels = image.frames[0].pixels;
  pixels.resize(std::size_t{image.pitch} * kHeight);
  const float phase = static_cast<float>(seed) * 0.7f;
  std::uint32_t noise = 0x9E3779B9u * static_cast<std::uint32_t>(seed + 1);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const float fx = static_cast<float>(x) / kWidth, fy = static_cast<float>(y) / kHeight;
      const float wave = 0.5f + 0.5f * std::sin(fx * 9.0f + phase) * std::cos(fy * 7.0f - phase);
      const auto grain = static_cast<int>(noise >> 29);  // 0..7
      std::uint8_t* p = &pixels[std::size_t{y} * image.pitch + std::size_t{x} * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(60 + 120 * fy) + grain);
      p[1] = static_cast<std::uint8_t>(std::lround(40 + 150 * wave) + grain);
      p[2] = static_cast<std::uint8_t>(std::lround(80 + 100 * fx) + grain);
      p[3] = 255;
    }
  }
  return image;
}

Bytes EncodeJpeg(const DecodedImage& image) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(image.width * 3);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* bgra = &image.frames[0].pixels[std::size_t{info.next_scanline} * image.pitch];
    for (std::uint32_t x = 0; x < image.width; ++x) {
      row[3 * x] = bgra[4 * x + 2];
      row[3 * x + 1] = bgra[4 * x + 1];
      row[3 * x + 2] = bgra[4 * x];
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

struct Fixture {
  std::vector<Bytes> pictures;
  Bytes store;  // the store's archive form embedding them
  std::size_t pictureBytes = 0;
};

const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    Fixture f;
    for (int i = 0; i < kPictures; ++i) {
      const DecodedImage image = MakePicture(i);
      f.pictures.push_back(i % 2 == 0 ? EncodeJpeg(image) : *EncodePng(image));
      f.pictureBytes += f.pictures.back().size();
    }
    MemorySink sink;
    DS_IOF_W out(sink);
    WriteItemHeader(out, u"DS_DocResManager", 3);
    out.WriteULong(kPictures);
    for (int i = 0; i < kPictures; ++i) {
      const ds_string name = FromUtf8("C:\\pictures\\picture" + std::to_string(i) + (i % 2 == 0 ? ".jpg" : ".png"));
      out.WriteString(name);
      out.WriteInt64(1190000000 + i);
      out.WriteULong(1);
      EmbeddedFile record;
      record.name = name;
      record.bytes = f.pictures[static_cast<std::size_t>(i)];
      out.WriteFileRecord(record);
    }
    for (int table = 0; table < 3; ++table) out.WriteULong(0);  // durations, other files, GUID pictures
    f.store = sink.Take();
    return f;
  }();
  return fixture;
}

void ReportSizes(benchmark::State& state) {
  state.counters["pictures"] = kPictures;
  state.counters["MB"] = static_cast<double>(TheFixture().pictureBytes) / 1e6;
}

void BM_Decode(benchmark::State& state) {
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    for (const Bytes& picture : f.pictures) {
      auto image = DecodeImage(picture);
      if (!image) state.SkipWithError(image.error().c_str());
      benchmark::DoNotOptimize(image);
    }
  }
  ReportSizes(state);
}

// The store read, and every picture it embeds made (they are made at their first request).
std::unique_ptr<DS_DocResManager> LoadStore(DocResDevice& device) {
  ResourceBuffer buffer(TheFixture().store);
  DS_IOF_ResourceReader reader(buffer);
  auto store = DS_DocResManager::Read(reader, device, ModuleSource{},
                                      [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  for (const auto& [link, records] : store->EmbeddedFiles()) (void)store->GetTextureSet(link);
  return store;
}

void BM_LoadDecodeOnly(benchmark::State& state) {
  DecodeOnlyDocResDevice device;
  for (auto _ : state) {
    auto store = LoadStore(device);
    if (store->TextureSets().size() != kPictures) state.SkipWithError("pictures missing");
    benchmark::DoNotOptimize(store);
  }
  ReportSizes(state);
}

std::unique_ptr<gpu::Device>& Device() {
  static auto device = [] {
    auto made = gpu::CreateHeadlessDevice(64, 64);
    return made ? std::move(*made) : std::unique_ptr<gpu::Device>();
  }();
  return device;
}

// The GPU device, timing the textures it makes.
class TimedDevice final : public DocResDevice {
 public:
  explicit TimedDevice(gpu::Device& device) : inner_(device) {}
  Expected<TextureRef> CreateTexture(std::span<const std::uint8_t> bytes, int levels,
                                     ExifOrientation orientation) override {
    const auto start = std::chrono::steady_clock::now();
    auto texture = inner_.CreateTexture(bytes, levels, orientation);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return texture;
  }
  Expected<MeshData> CreateMesh(const MeshGeometry& geometry, std::size_t stride) override {
    return inner_.CreateMesh(geometry, stride);
  }
  Expected<std::shared_ptr<gpu::Effect>> CreateEffect(std::span<const std::uint8_t> bytes) override {
    return inner_.CreateEffect(bytes);
  }
  void EffectLost(gpu::Effect& effect) override { inner_.EffectLost(effect); }
  void EffectReset(gpu::Effect& effect) override { inner_.EffectReset(effect); }
  double seconds = 0;

 private:
  GpuDocResDevice inner_;
};

void BM_LoadGpu(benchmark::State& state) {
  if (!Device()) return state.SkipWithError("no OpenGL device");
  TimedDevice device(*Device());
  for (auto _ : state) {
    auto store = LoadStore(device);
    benchmark::DoNotOptimize(store);
  }
  state.counters["device_ms"] = device.seconds * 1e3 / static_cast<double>(state.iterations());
  ReportSizes(state);
}

void BM_DecodeAndUpload(benchmark::State& state) {
  if (!Device()) return state.SkipWithError("no OpenGL device");
  const Fixture& f = TheFixture();
  for (auto _ : state) {
    std::vector<std::shared_ptr<gpu::Texture>> kept;
    for (const Bytes& picture : f.pictures) {
      auto texture = gpu::CreateTextureFromFileInMemory(*Device(), picture);
      if (texture) kept.push_back(*texture);
    }
    benchmark::DoNotOptimize(kept);
  }
  ReportSizes(state);
}
BENCHMARK(BM_Decode)->Name("decode")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadDecodeOnly)->Name("load_decode_only")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeAndUpload)->Name("decode_and_upload")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadGpu)->Name("load_gpu")->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      wall_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ratio = [&](const char* load, const char* floor) {
      const auto a = wall_.find(load), b = wall_.find(floor);
      if (a == wall_.end() || b == wall_.end()) return;
      std::printf("%-18s / %-18s %8.1f ms / %8.1f ms = %.3f\n", load, floor, a->second * 1e3, b->second * 1e3,
                  a->second / b->second);
    };
    std::printf("\n");
    ratio("load_decode_only", "decode");
    ratio("load_gpu", "decode_and_upload");
  }

 private:
  std::map<std::string, double> wall_;
};

}  // namespace
}  // namespace tl::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tl::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

#pragma once
// Helpers of the layer base tests: small concrete layers and their run-time
// object, a screen of a given scene size, and the stored levels written field
// by field through DS_IOF_W in their archive order.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "archive/ds_string.h"
#include "archive/embedded_file.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "drawing/screen_context.h"
#include "layers/base/base_sprite_prop.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/view_obj_ctrl.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;

// A screen without a device whose scenes' picture is width × height.
inline ScreenContext SceneScreen(std::uint32_t width, std::uint32_t height) {
  ScreenContext screen;
  screen.metrics.pictureWidth = width;
  screen.metrics.pictureHeight = height;
  return screen;
}

// A run-time object that advances its layer's clock and lays it out, in the
// scene size of the screen it is handed, as the layers' own objects do.
template <class L>
class ClockObject final : public DS_ABObj {
 public:
  ClockObject(const ScreenContext& screen, std::unique_ptr<L> copy) : DS_ABObj(std::move(copy)) {
    Typed().SetSceneSize(screen.metrics);
  }
  void Render(ScreenContext& /*screen*/, DS_ABRender& /*scene*/) override {}
  void Advance(ScreenContext& screen, float time) override {
    Typed().SetSceneSize(screen.metrics);
    Typed().AdvanceClock(time);
  }
  void UpdateLayout(const ScreenContext& screen) override {
    Typed().SetSceneSize(screen.metrics);
    Typed().UpdateLayoutFromFractions();
  }
  L& Typed() { return static_cast<L&>(Layer()); }
};

// A placed layer with no level of its own beyond the view level.
class TestViewLayer final : public DS_ViewObjCtrl {
 public:
  TestViewLayer() = default;
  TestViewLayer(const TestViewLayer&) = default;
  void Write(DS_IOF_Virtual& stream) const override { WriteLevel(stream); }
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override {
    return std::make_unique<ClockObject<TestViewLayer>>(screen, std::make_unique<TestViewLayer>(*this));
  }
};

// A sprite layer stored as its own (empty) section, version 1, then the sprite level.
class TestSpriteLayer final : public DS_BaseSpriteProp {
 public:
  static constexpr char16_t kClassName[] = u"DS_TestSpriteLayer";
  TestSpriteLayer() = default;
  TestSpriteLayer(const TestSpriteLayer&) = default;
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) { DS_BaseSpriteProp::ReadLevel(stream); }
  void Write(DS_IOF_Virtual& stream) const override {
    WriteItemHeader(stream, kClassName, 1);
    WriteLevel(stream);
  }
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override {
    return std::make_unique<ClockObject<TestSpriteLayer>>(screen, std::make_unique<TestSpriteLayer>(*this));
  }
};

inline Bytes WriteBytes(const std::function<void(DS_IOF_W&)>& write) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  write(writer);
  return sink.Take();
}

// Reads `bytes` with `read` and tells whether the reader met the end of the
// data and whether bytes were left over.
struct ReadOutcome {
  bool fault = false;
  std::uint64_t remaining = 0;
};
inline ReadOutcome ReadBytes(std::span<const std::uint8_t> bytes, const std::function<void(DS_IOF_Virtual&)>& read) {
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  read(reader);
  return ReadOutcome{reader.Fault().has_value(), buffer.Remaining()};
}

// The stored values of the view level and the name level.
struct ViewLevelData {
  std::int32_t rect[6] = {0, 1600, 0, 900, 0, 0};
  float fractions[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  std::uint8_t flag = 1;
  std::uint32_t speed = 40;
  ds_string name = u"Sparkles 3";
};

inline void WriteViewLevelBytes(DS_IOF_W& w, std::uint32_t version, const ViewLevelData& data) {
  WriteItemHeader(w, u"DS_ViewObjCtrl", version);
  for (const std::int32_t value : data.rect) w.WriteInt(value);
  for (const float value : data.fractions) w.WriteFloat(value);
  w.WriteByte(data.flag);
  if (version >= 2) w.WriteUInt(data.speed);
  WriteItemHeader(w, u"DS_ABObj_Constructor", 1);
  w.WriteString(data.name);
}

// The stored values of the sprite level, those of the example sparkle layer
// by default.
struct SpriteLevelData {
  ViewLevelData view;
  std::uint32_t count = 59;
  std::uint32_t spriteSpeed = 70;  // stored by versions 1 and 2 only
  std::uint32_t size = 25;
  std::uint32_t transparency = 0;
  std::int32_t blendMode = 1;
  std::uint32_t color = 0x00FFFFFF;
  float fades[5] = {3.3f, 0.0f, 1.0f, 0.6f, 1.0f};
  ds_string spritePath = u"shelfpack.dll";
  std::int64_t spriteStamp = 34;
  ds_string overlayPath;
  std::int64_t overlayStamp = 0;
  std::vector<EmbeddedFile> legacyFiles;  // version 1 only
  EmbeddedFile legacyFile;                // version 1 only
  std::uint32_t reservedCount = 1;
  float reservedRate = 0.0f;
  std::uint32_t stripFrames = 1;
  float stripRate = 0.0f;
  std::uint8_t stripEnabled = 0;
  std::vector<float> legacyDurations;  // version 1 only
  std::int32_t imageMode = 0;
  std::int32_t flipV = 0;
  std::int32_t flipH = 0;
  std::int32_t redraw = 0;
};

inline void WriteSpriteLevelBytes(DS_IOF_W& w, std::uint32_t version, std::uint32_t viewVersion,
                                  const SpriteLevelData& data) {
  WriteItemHeader(w, u"DS_BaseSpriteProp", version);
  WriteViewLevelBytes(w, viewVersion, data.view);
  w.WriteUInt(data.count);
  if (version < 3) w.WriteUInt(data.spriteSpeed);
  w.WriteUInt(data.size);
  w.WriteUInt(data.transparency);
  w.WriteInt(data.blendMode);
  w.WriteULong(data.color);
  for (const float value : data.fades) w.WriteFloat(value);
  if (version == 1) {
    w.WriteULong(static_cast<std::uint32_t>(data.legacyFiles.size()));
    for (const EmbeddedFile& file : data.legacyFiles) w.WriteFileRecord(file);
    w.WriteFileRecord(data.legacyFile);
  } else {
    w.WriteString(data.spritePath);
    w.WriteInt64(data.spriteStamp);
    w.WriteString(data.overlayPath);
    w.WriteInt64(data.overlayStamp);
  }
  w.WriteUInt(data.reservedCount);
  w.WriteFloat(data.reservedRate);
  w.WriteUInt(data.stripFrames);
  w.WriteFloat(data.stripRate);
  w.WriteByte(data.stripEnabled);
  if (version == 1) {
    w.WriteULong(static_cast<std::uint32_t>(data.legacyDurations.size()));
    for (const float value : data.legacyDurations) w.WriteFloat(value);
    return;
  }
  if (version >= 4) w.WriteInt(data.imageMode);
  if (version >= 5) {
    w.WriteInt(data.flipV);
    w.WriteInt(data.flipH);
  }
  if (version >= 6) w.WriteInt(data.redraw);
}

// The example sparkle layer as the layer factory meets it: the layer's own
// section, then the sprite level of version 6 over the view level of version 2.
inline Bytes ExampleSparkleLayer() {
  return WriteBytes([](DS_IOF_W& w) {
    WriteItemHeader(w, TestSpriteLayer::kClassName, 1);
    WriteSpriteLevelBytes(w, 6, 2, SpriteLevelData{});
  });
}

}  // namespace tl::test

// The sound layer's stored form, its copies and its one-shot schedule; no
// sound output is needed (a layer without one stays silent but keeps time).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/factory.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "drawing/screen_context.h"
#include "layers/base/ds_abobj.h"
#include "layers/sound/ds_sound.h"
#include "layers/sound/ds_wav_constructor.h"
#include "layers/sound/sound_layers.h"
#include "platform/crt/rand.h"

namespace tl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Defaults are the values StoredLayer({}) writes, so the round-trip and copy tests compare against
// exactly these; soundVersion changes only the DS_Sound_Ctrl header, and the reading test expects
// the same five fields for versions 1, 2 and 3.
struct Stored {
  std::uint32_t soundVersion = 2;
  std::uint32_t volume = 80, pan = 30;
  std::int32_t playMode = 1;
  std::uint32_t minPause = 2, maxPause = 9;
};

// Lays out the archive as three items in a row: the WAV item with path and 64-bit stamp, the sound
// control item with volume, pan, play mode and both pauses, then the object item with the name.
Bytes StoredLayer(const Stored& s) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, u"DS_WAV_Constructor", 1);
  out.WriteString(u"C:\\sounds\\rain.wav");
  out.WriteInt64(std::int64_t{0x01D5'0000'1234'5678});
  WriteItemHeader(out, u"DS_Sound_Ctrl", s.soundVersion);
  out.WriteUInt(s.volume);
  out.WriteUInt(s.pan);
  out.WriteInt(s.playMode);
  out.WriteUInt(s.minPause);
  out.WriteUInt(s.maxPause);
  WriteItemHeader(out, u"DS_ABObj_Constructor", 1);
  out.WriteString(u"Rain 2");
  return sink.Take();
}

std::unique_ptr<DS_WAV_Constructor> ReadWav(const Bytes& bytes) {
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  // Registration comes before ReadLayer, which finds the item by its stored name.
  RegisterSoundLayers();
  auto layer = ReadLayer(reader);
  auto* wav = dynamic_cast<DS_WAV_Constructor*>(layer.get());
  if (wav == nullptr) return nullptr;
  // The unique_ptr gives up the object only after the cast succeeds; when the cast fails it still
  // owns the object and deletes it as the function returns nullptr.
  layer.release();
  return std::unique_ptr<DS_WAV_Constructor>(wav);
}

Bytes Written(const DS_IOF_Item& item) {
  MemorySink sink;
  DS_IOF_W out(sink);
  item.Write(out);
  return sink.Take();
}

TEST(SoundLayer, ReadsEveryFieldThroughTheLayerRegistry) {
  for (const std::uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    Stored stored;
    stored.soundVersion = version;
    const auto layer = ReadWav(StoredLayer(stored));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->waveFile.Path(), u"C:\\sounds\\rain.wav");
    EXPECT_EQ(layer->waveFile.Stamp(), 0x01D5'0000'1234'5678);
    EXPECT_EQ(layer->volume.Value(), 80u);
    EXPECT_EQ(layer->pan.Value(), 30u);
    EXPECT_EQ(layer->playMode.Value(), 1);
    EXPECT_EQ(layer->minPause.Value(), 2u);
    EXPECT_EQ(layer->maxPause.Value(), 9u);
    EXPECT_EQ(layer->name, u"Rain 2");
  }
}

TEST(SoundLayer, WritesWhatItReads) {
  // Byte-for-byte equality holds only if the writer uses the same item names, versions and field
  // order as StoredLayer with default values, DS_Sound_Ctrl version 2 included.
  const Bytes stored = StoredLayer({});
  const auto layer = ReadWav(stored);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Written(*layer), stored);
}

TEST(SoundLayer, DefaultsAndWhatAShortArchiveKeeps) {
  const DS_WAV_Constructor fresh;
  EXPECT_EQ(fresh.volume.Value(), 100u);
  EXPECT_EQ(fresh.pan.Value(), 50u);
  EXPECT_EQ(fresh.playMode.Value(), 0);
  EXPECT_EQ(fresh.minPause.Value(), 0u);
  EXPECT_EQ(fresh.maxPause.Value(), 5u);
  EXPECT_EQ(fresh.nextShot, 0.0f);
  EXPECT_EQ(fresh.Buffer(), nullptr);

  // Cut after the volume: the other fields keep their defaults.
  MemorySink prefix;
  // This prefix is never read; it only measures how many bytes reach through the volume field. The
  // string and integer widths match StoredLayer's, so resizing the full archive to that size keeps
  // the real volume 80 and drops everything after it.
  DS_IOF_W out(prefix);
  WriteItemHeader(out, u"DS_WAV_Constructor", 1);
  out.WriteString(u"C:\\sounds\\rain.wav");
  out.WriteInt64(std::int64_t{0});
  WriteItemHeader(out, u"DS_Sound_Ctrl", 2);
  out.WriteUInt(std::uint32_t{0});
  Bytes bytes = StoredLayer({});
  bytes.resize(prefix.Bytes().size());
  const auto cut = ReadWav(bytes);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->volume.Value(), 80u);
  // Pan and maxPause keep the fresh defaults 50 and 5 and the name stays empty, so a cut archive
  // is read rather than refused.
  EXPECT_EQ(cut->pan.Value(), 50u);
  EXPECT_EQ(cut->maxPause.Value(), 5u);
  EXPECT_TRUE(cut->name.empty());
}

TEST(SoundLayer, ObjectOwnsAnActiveCopy) {
  ScreenContext screen;  // no store, no device
  const auto layer = ReadWav(StoredLayer({}));
  ASSERT_NE(layer, nullptr);
  const auto object = layer->CreateObject(screen);
  auto* sound = dynamic_cast<DS_Sound*>(object.get());
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->IsActive());
  EXPECT_FALSE(sound->UsesBackground());
  // The copy is the object's own: changing the layer afterwards does not reach it.
  layer->volume.SetValue(7);
  EXPECT_EQ(sound->SoundLayer().volume.Value(), 80u);
  // Layer() and SoundLayer() return the same object, seen through its base and through its derived
  // type.
  EXPECT_EQ(&sound->Layer(), static_cast<DS_ABObj_Constructor*>(&sound->SoundLayer()));
  // The copy writes the same bytes as the archive it came from, so no field was lost in copying.
  EXPECT_EQ(Written(sound->SoundLayer()), StoredLayer({}));
  sound->SetActive(false);
  EXPECT_FALSE(sound->IsActive());
}

// Each call advances once with a fresh context and reads nextShot from the object's own copy, not
// from the layer it was created from; the value stays 0 while nothing is scheduled.
float NextShotAfter(DS_Sound& sound, float time) {
  ScreenContext screen;
  sound.Advance(screen, time);
  return dynamic_cast<const DS_WAV_Constructor&>(sound.SoundLayer()).nextShot;
}

// One-shots: the first on the first frame after 0, then after a pause drawn
// between the two bounds, in either order, on the first frame strictly later.
TEST(SoundLayer, OneShotPausesLieBetweenTheBounds) {
  ScreenContext screen;  // no store, no device
  struct Case {
    std::uint32_t minPause, maxPause;
  };
  for (const Case c : {Case{3, 3}, Case{2, 9}, Case{9, 2}, Case{0, 0}, Case{0, 1000}, Case{1000, 0}}) {
    SCOPED_TRACE(std::to_string(c.minPause) + " " + std::to_string(c.maxPause));
    // Reseeding for each case makes that case's drawn pauses the same on every run.
    ResetRandForTests();
    DS_WAV_Constructor layer;
    layer.playMode.SetValue(1);
    layer.minPause.SetValue(c.minPause);
    layer.maxPause.SetValue(c.maxPause);
    const auto object = layer.CreateObject(screen);
    auto& sound = dynamic_cast<DS_Sound&>(*object);
    // min and max make the swapped cases 9,2 and 1000,0 check the same range as 2,9 and 0,1000.
    const double low = std::min(c.minPause, c.maxPause);
    const double high = std::max(c.minPause, c.maxPause);

    EXPECT_EQ(NextShotAfter(sound, 0.0f), 0.0f);  // not later than 0: no shot yet
    float time = 0.02f;
    float shot = NextShotAfter(sound, time);
    std::vector<double> pauses;
    for (int i = 0; i < 20; ++i) {
      const double pause = static_cast<double>(shot) - static_cast<double>(time);
      // The 0.01 tolerance covers float rounding: after twenty pauses of up to 1000, times near
      // 20000 are spaced only about 0.002 apart.
      EXPECT_GE(pause, low - 1e-2);
      EXPECT_LE(pause, high + 1e-2);
      pauses.push_back(pause);
      // The frame at the shot's time itself does not play it.
      EXPECT_EQ(NextShotAfter(sound, shot), shot);
      // A step of 0.01 past the shot is the first strictly later frame; it plays the shot and
      // draws the next pause from that frame's time.
      time = shot + 0.01f;
      shot = NextShotAfter(sound, time);
    }
    // With distinct bounds the twenty pauses must not all be equal.
    if (low != high) {
      EXPECT_NE(*std::min_element(pauses.begin(), pauses.end()), *std::max_element(pauses.begin(), pauses.end()));
    }
  }
}

// An inactive object does not play; a continuous loop has no schedule.
TEST(SoundLayer, OnlyActiveOneShotLayersKeepASchedule) {
  ScreenContext screen;  // no store, no device
  DS_WAV_Constructor oneShot;
  // Play mode 2 also schedules shots. With both bounds 4 the pause is exactly 4, so an active
  // advance at 10 gives 14.
  oneShot.playMode.SetValue(2);
  oneShot.minPause.SetValue(4);
  oneShot.maxPause.SetValue(4);
  const auto object = oneShot.CreateObject(screen);
  auto& sound = dynamic_cast<DS_Sound&>(*object);
  sound.SetActive(false);
  EXPECT_EQ(NextShotAfter(sound, 10.0f), 0.0f);
  sound.SetActive(true);
  EXPECT_EQ(NextShotAfter(sound, 10.0f), 14.0f);

  // A default layer has play mode 0, which leaves nextShot at 0.
  DS_WAV_Constructor loop;
  const auto loopObject = loop.CreateObject(screen);
  EXPECT_EQ(NextShotAfter(dynamic_cast<DS_Sound&>(*loopObject), 10.0f), 0.0f);
}

}  // namespace
}  // namespace tl

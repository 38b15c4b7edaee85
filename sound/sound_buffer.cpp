#include "sound/sound_buffer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "sound/sound_device.h"
#include "sound/sound_levels.h"

namespace tl {
namespace {

constexpr int kMaxMixChannels = 256;
// Bytes handed to the converter at a time (rounded down to whole frames).
constexpr std::size_t kConvertPiece = std::size_t{1} << 20;
constexpr int kOutputFrameBytes = SoundDevice::kOutputChannels * SoundDevice::kOutputSampleBytes;

Error Refuse(std::string why) { return Error{"sound: " + std::move(why)}; }

SDL_AudioFormat SdlFormat(SampleFormat format) {
  switch (format) {
    case SampleFormat::Unsigned8:
      return AUDIO_U8;
    case SampleFormat::Signed16:
      return AUDIO_S16LSB;
    case SampleFormat::Signed24:  // widened to 32 bits first
    case SampleFormat::Signed32:
      return AUDIO_S32LSB;
    case SampleFormat::Float32:
      return AUDIO_F32LSB;
  }
  return AUDIO_S16LSB;
}

// 24-bit samples as the high bytes of 32-bit ones, which the converter takes.
std::vector<std::uint8_t> Widen24(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> wide;
  wide.reserve(data.size() / 3 * 4);
  for (std::size_t i = 0; i + 3 <= data.size(); i += 3) {
    wide.push_back(0);
    wide.insert(wide.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                data.begin() + static_cast<std::ptrdiff_t>(i + 3));
  }
  return wide;
}

struct StreamCloser {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

// Moves what the converter has ready into `out`; false once `out` would pass
// the limit.
bool Drain(SDL_AudioStream& stream, std::vector<std::uint8_t>& out) {
  const int ready = SDL_AudioStreamAvailable(&stream);
  if (ready <= 0) return true;
  if (out.size() + static_cast<std::size_t>(ready) > SoundBuffer::kMaxBytes) return false;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(ready));
  const int got = SDL_AudioStreamGet(&stream, out.data() + at, ready);
  out.resize(at + static_cast<std::size_t>(std::max(got, 0)));
  return true;
}

Expected<std::vector<std::uint8_t>> ConvertForOutput(const WavFile& wav) {
  const WaveFormat& format = wav.format;
  // Checked before anything is allocated: a low rate makes many times its size.
  const std::uint64_t frames = wav.FrameCount();
  const std::uint64_t outputFrames = frames * SoundDevice::kOutputRate / format.samplesPerSec + 1;
  if (outputFrames * kOutputFrameBytes > SoundBuffer::kMaxBytes) {
    return Refuse("a sound of " + std::to_string(frames) + " frames at " + std::to_string(format.samplesPerSec) +
                  " per second is too long");
  }

  std::vector<std::uint8_t> widened;
  std::span<const std::uint8_t> source = wav.data;
  std::size_t frameBytes = format.blockAlign;
  if (wav.sampleFormat == SampleFormat::Signed24) {
    widened = Widen24(source);
    source = widened;
    frameBytes = std::size_t{4} * format.channels;
  }

  const std::unique_ptr<SDL_AudioStream, StreamCloser> stream(SDL_NewAudioStream(
      SdlFormat(wav.sampleFormat), static_cast<Uint8>(format.channels), static_cast<int>(format.samplesPerSec),
      AUDIO_S16SYS, static_cast<Uint8>(SoundDevice::kOutputChannels), SoundDevice::kOutputRate));
  if (!stream) return Refuse(std::string("cannot convert the sound: ") + SDL_GetError());

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(outputFrames * kOutputFrameBytes));
  const std::size_t piece = kConvertPiece - kConvertPiece % frameBytes;
  for (std::size_t at = 0; at < source.size(); at += piece) {
    const std::size_t length = std::min(piece, source.size() - at);
    if (SDL_AudioStreamPut(stream.get(), source.data() + at, static_cast<int>(length)) != 0) {
      return Refuse(std::string("cannot convert the sound: ") + SDL_GetError());
    }
    if (!Drain(*stream, out)) return Refuse("the converted sound is too long");
  }
  SDL_AudioStreamFlush(stream.get());
  if (!Drain(*stream, out)) return Refuse("the converted sound is too long");
  out.resize(out.size() - out.size() % kOutputFrameBytes);
  if (out.empty()) return Refuse("the sound converts to no frame");
  return out;
}

// The gains of one buffer, read by the mixing thread.
struct SharedGains {
  std::atomic<float> left{1.0f};
  std::atomic<float> right{1.0f};
};

// Runs on the mixing thread, on the channel's copy of the samples before it
// is mixed: the buffer's volume and pan and the output volume.
void ApplyGains(int /*channel*/, void* stream, int length, void* data) {
  const auto& shared = *static_cast<const SharedGains*>(data);
  const float output = SoundDevice::OutputGain();
  const float left = shared.left.load(std::memory_order_relaxed) * output;
  const float right = shared.right.load(std::memory_order_relaxed) * output;
  auto* samples = static_cast<std::int16_t*>(stream);
  const std::size_t count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    samples[i] = static_cast<std::int16_t>(std::lrint(static_cast<float>(samples[i]) * left));
    samples[i + 1] = static_cast<std::int16_t>(std::lrint(static_cast<float>(samples[i + 1]) * right));
  }
}

// A channel that plays nothing, adding channels when all are busy; -1 when
// the most allowed are all playing.
int FreeChannel() {
  const int count = Mix_AllocateChannels(-1);
  for (int channel = 0; channel < count; ++channel) {
    if (Mix_Playing(channel) == 0) return channel;
  }
  if (count >= kMaxMixChannels) return -1;
  return Mix_AllocateChannels(std::min(std::max(count, 1) * 2, kMaxMixChannels)) > count ? count : -1;
}

}  // namespace

struct SoundBuffer::Impl {
  std::vector<std::uint8_t> samples;  // the chunk plays from here
  Mix_Chunk* chunk = nullptr;         // does not own `samples`
  std::uint32_t generation = 0;       // the output it was made for
  int channel = -1;                   // the channel it was last started on
  std::int32_t volume = kFullLevel;
  std::int32_t pan = 0;
  SharedGains gains;

  bool OutputValid() const { return SoundDevice::IsOpen() && generation == SoundDevice::Generation(); }
  // Whether the channel it was started on still plays it (a channel is used
  // again by other sounds once it has finished).
  bool Playing() const {
    return channel >= 0 && OutputValid() && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
  }
  void UpdateGains() {
    const ChannelGains panned = PannedGains(volume, pan);
    gains.left.store(panned.left);
    gains.right.store(panned.right);
  }
};

Expected<std::shared_ptr<SoundBuffer>> SoundBuffer::Create(const WavFile& wav) {
  if (!SoundDevice::IsOpen()) return Refuse("no audio output");
  auto converted = ConvertForOutput(wav);
  if (!converted) return Error{converted.error()};
  auto impl = std::make_unique<Impl>();
  impl->samples = std::move(*converted);
  impl->chunk = Mix_QuickLoad_RAW(impl->samples.data(), static_cast<Uint32>(impl->samples.size()));
  if (impl->chunk == nullptr) return Refuse(std::string("cannot make a sound: ") + Mix_GetError());
  impl->generation = SoundDevice::Generation();
  return std::make_shared<SoundBuffer>(Key{}, std::move(impl));
}

SoundBuffer::SoundBuffer(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SoundBuffer::~SoundBuffer() {
  // Halting also takes the effect off the channel, under the mixer's lock, so
  // the mixing thread is done with `impl_` when it returns.
  Stop();
  Mix_FreeChunk(impl_->chunk);
}

void SoundBuffer::SetVolume(std::int32_t level) {
  impl_->volume = std::clamp(level, kSilentLevel, kFullLevel);
  impl_->UpdateGains();
}

std::int32_t SoundBuffer::Volume() const { return impl_->volume; }

void SoundBuffer::SetPan(std::int32_t level) {
  impl_->pan = std::clamp(level, -kMaxPanLevel, kMaxPanLevel);
  impl_->UpdateGains();
}

std::int32_t SoundBuffer::Pan() const { return impl_->pan; }

bool SoundBuffer::PlayFromStart(bool looping) {
  Stop();
  if (!impl_->OutputValid()) return false;
  const int channel = FreeChannel();
  if (channel < 0) return false;
  // The effect goes on before the channel starts, so no sample is mixed
  // without it; nothing else starts channels meanwhile (one thread).
  Mix_UnregisterAllEffects(channel);
  if (Mix_RegisterEffect(channel, ApplyGains, nullptr, &impl_->gains) == 0) return false;
  if (Mix_PlayChannel(channel, impl_->chunk, looping ? -1 : 0) < 0) {
    Mix_UnregisterAllEffects(channel);
    return false;
  }
  impl_->channel = channel;
  return true;
}

void SoundBuffer::Stop() {
  if (impl_->Playing()) Mix_HaltChannel(impl_->channel);
  impl_->channel = -1;
}

bool SoundBuffer::IsPlaying() const { return impl_->Playing(); }

std::size_t SoundBuffer::Size() const { return impl_->samples.size(); }

}  // namespace tl

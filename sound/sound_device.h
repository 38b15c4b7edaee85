#pragma once
// The process's sound output, shared by every sound layer and the background
// music: opened once, never needed again after a failure to open it.
//
//   SoundDevice::Open();                   // false: no output, all sound is silent
//   SoundDevice::SetOutputVolume(OutputVolumeLevel(volume, muted));
//   ...                                    // layers make SoundBuffers, the music plays
//   SoundDevice::Close();                  // at the end of the process
//
// The output mixes at kOutputRate frames per second, two channels of signed
// 16-bit samples; every sound is converted to that when it is loaded. When no
// output can be opened (no sound hardware, no audio service), one line says so
// on standard error and everything else goes on without sound.

#include <cstdint>

namespace tl {

class SoundDevice {
 public:
  static constexpr int kOutputRate = 44100;
  static constexpr int kOutputChannels = 2;
  static constexpr int kOutputSampleBytes = 2;

  // Opens the output if it is not open yet; true when it is open.
  static bool Open();
  static bool IsOpen();
  // Stops every sound and closes the output; buffers still alive stay silent.
  static void Close();
  // Counts the openings, so that a buffer can tell whether the output it was
  // made for is still the open one.
  static std::uint32_t Generation();

  // The volume of all sound layers together, in hundredths of a decibel
  // (kSilentLevel to 0); it does not touch the music. Kept while the output is
  // closed and applied when it opens.
  static void SetOutputVolume(std::int32_t level);
  static std::int32_t OutputVolume();
  // The linear gain of that volume, for the mixing thread.
  static float OutputGain();
};

}  // namespace tl

#pragma once
// Effect: a set of named parameters and techniques, each technique a list of
// passes with render states and GLSL code, loaded from an effect file
// (effect_file.h; the format is in docs/device.md). The drawing code uses it
// like this:
//
//   auto made = gpu::CreateEffect(device, fileBytes);
//   if (!made) { report(made.error()); return; }
//   std::shared_ptr<gpu::Effect> effect = *made;   // shared by every user
//   effect->SetTechnique("Main");
//   effect->SetFloat("time", t);
//   effect->SetTexture("Mask", mask);
//   for (int pass = 0, passes = effect->Begin(); pass < passes; ++pass) {
//     effect->BeginPass(pass);
//     device.DrawPrimitiveUP(...);          // any draw of the device
//     effect->EndPass();
//   }
//   effect->End();                          // the device's states as before Begin
//
// Semantics the drawing code relies on:
// - Names the effect does not declare are ignored, by every setter and by
//   SetTechnique, which keeps the current technique for an unknown name.
// - Parameters keep their values on the effect between users and frames.
// - An empty texture parameter reads what the file declares for it (white,
//   black or transparent).
// - Begin saves every device state that the technique's passes set (render
//   states, the textures and sampler states of the effect's texture units);
//   End puts them back. Between BeginPass and EndPass, draws run the pass's
//   programs instead of the fixed-function pixel stage; a pass without a
//   vertex shader gets the device's fixed-function vertex stage.
// - Programs are compiled when the effect is made (for the vertex format of
//   effect quads) or at the first draw of another vertex format, and kept.
//
// An effect belongs to the device it was made with and must not outlive it
// while it is between Begin and End. Wrong use (BeginPass before Begin, a
// pass number out of range, a texture of another device) goes to the device's
// misuse handler and changes nothing.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "platform/base/expected.h"
#include "platform/gpu/device.h"
#include "platform/math/types.h"

namespace tl::gpu {

class Effect {
 public:
  virtual ~Effect() = default;

  // Chooses the technique for the next Begin. Returns false and keeps the
  // current one when the effect has no technique of that name.
  virtual bool SetTechnique(std::string_view name) = 0;
  // Whether the effect has a technique of that name.
  virtual bool HasTechnique(std::string_view name) const = 0;
  virtual std::string_view CurrentTechnique() const = 0;

  // A numeric parameter of any size takes its first value(s); the rest keep
  // what they had. Values past the parameter's size are ignored. A matrix
  // parameter takes its floats row by row.
  virtual void SetFloat(std::string_view name, float value) = 0;
  virtual void SetFloatArray(std::string_view name, std::span<const float> values) = 0;
  // Row-vector matrices (p × M), as the device's transforms; the GLSL code
  // computes `M * v` for v × M.
  virtual void SetMatrix(std::string_view name, const Matrix& matrix) = 0;
  // nullptr empties the parameter: it then reads the file's declared fallback.
  virtual void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) = 0;
  // Copies a numeric parameter's values into `out` (as many as fit); returns
  // how many the parameter has, 0 for an unknown name or a texture.
  virtual std::size_t GetFloatArray(std::string_view name, std::span<float> out) const = 0;

  // Starts the current technique; returns its pass count, 0 when the effect
  // cannot draw now (already begun, or between OnLostDevice and OnResetDevice).
  virtual int Begin() = 0;
  virtual bool BeginPass(int pass) = 0;
  virtual void EndPass() = 0;
  virtual void End() = 0;

  // Around a device Reset. OnLostDevice ends a Begin in progress; until
  // OnResetDevice, Begin returns 0. Parameters and compiled programs are kept
  // (an OpenGL context keeps its objects across a reset).
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

// Parses an effect file and compiles its programs for `device`. Bad bytes give
// no effect and a message that names the line and the problem (for GLSL, the
// shader and the compiler's log).
Expected<std::shared_ptr<Effect>> CreateEffect(Device& device, std::span<const std::byte> bytes);

}  // namespace tl::gpu

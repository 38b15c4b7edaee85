#pragma once
// ParticleRecord: one sprite of a particle layer. The particle base fills it
// (DS_ParticleSystemCtrl::CreateParticleRecord), the family places and moves
// it, and the sprite batch turns it into one quad (ParticleGeomArray).
//
// Positions and extents are scene pixels, y downwards. The quad's corners are
// pos ± halfWidth × axisU ± halfHeight × axisV; a negative halfWidth mirrors
// the sprite. The family fields mean what each family says.

#include <array>
#include <cstdint>

#include "platform/math/types.h"

namespace tl {

struct ParticleRecord {
  float familyA = 0;
  float familyB = 0;
  float familyC = 0;
  float velX = 0;  // scene pixels per unit of scaled time, or family state
  float velY = 0;
  float velZ = 0;
  float posX = 0;  // centre
  float posY = 0;
  float posZ = 0;
  float sizeFactor = 0;  // random, between the layer's sizeMin and sizeMax
  // family0 … family15; fog keeps a row-major 4×4 matrix in them.
  std::array<float, 16> family{};
  float texV0 = 0;  // v at the sprite's top edge
  float texV1 = 0;  // v at its bottom edge
  float texU0 = 0;  // u at its left edge
  float texU1 = 0;  // u at its right edge
  float halfWidth = 0;
  float halfHeight = 0;
  float aspect = 0;  // height ÷ width of one picture frame
  Vector3 axisU{};   // the sprite's width direction
  Vector3 axisV{};   // its height direction
  float fade = 0;    // multiplies the layer's alpha
  float markTime = 0;
  std::uint32_t argb = 0;  // vertex colour, A8R8G8B8
  float fadeVelocity = 0;  // change of fade per unit of scaled time
};

// The 43 fields, 32 bits each, with nothing between them.
static_assert(sizeof(ParticleRecord) == 43 * 4);

}  // namespace tl

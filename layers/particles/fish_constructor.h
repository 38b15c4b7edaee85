#pragma once
// DS_FishConstructor: creatures that swim about inside the view area, each
// facing the way it moves. A fish swims out of the area completely before it
// turns back at the left or right, turns as soon as its top or bottom edge
// leaves the area, and changes course at random about once a second of real
// (unscaled) time, so that even a layer at speed 0 keeps redrawing courses.
// The base of birds and ghosts.
//
// Particle fields: velX and velY are the velocity, velZ is 0, markTime the
// unscaled time of the last random change of course; a negative halfWidth
// mirrors the sprite while it moves left.
//
// Stored form (after its header, version 1): speedX ReadFloat, speedY
// ReadFloat, then the DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"

namespace tl {

class DS_FishConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_FishConstructor";
  // Seconds of real time between the chances of a new course.
  static constexpr float kCourseInterval = 1.0f;

  DS_FishConstructor() = default;
  DS_FishConstructor(const DS_FishConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  // Its header, then ReadItem: the level as birds and ghosts store it.
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;

  float speedX = 80.0f;  // the largest horizontal speed, pixels per unit of scaled time
  float speedY = 50.0f;  // the largest vertical speed

 protected:
  // Half extents from size, sizeFactor and aspect, the colour, and the
  // mirroring of a fish that moves left.
  void SizeParticle(ParticleRecord& particle) const;
};

}  // namespace tl

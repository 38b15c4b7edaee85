/*
 * Fills the scene registry: each scene class is entered under its kClassName, so a stored project
 * that names that kind gets that class built.
 */
#include "scenes/scene_kinds.h"

#include "archive/factory.h"
#include "scenes/ds_2d_light.h"
#include "scenes/fake_lake_2d.h"
#include "scenes/fake_undervater.h"
#include "scenes/flame_light.h"
#include "scenes/glass_ball_light.h"
#include "scenes/matrix_code_light.h"
#include "scenes/water_ring_light.h"

namespace tl {

void RegisterSceneKinds() {
  RegisterScene<DS_2D_Light>(DS_2D_Light::kClassName);
  RegisterScene<DS_FlameLight>(DS_FlameLight::kClassName);
  RegisterScene<DS_GlassBallLight>(DS_GlassBallLight::kClassName);
  RegisterScene<DS_MatrixCodeLight>(DS_MatrixCodeLight::kClassName);
  // DS_WaterRingLight's Write puts this same kClassName in its item header, which lets a written
  // water scene be found here again.
  RegisterScene<DS_WaterRingLight>(DS_WaterRingLight::kClassName);
  RegisterScene<FakeUndervater>(FakeUndervater::kClassName);
  RegisterScene<FakeLake2D>(FakeLake2D::kClassName);
}

}  // namespace tl

// The device's rules for bumped lookups, each case a draw and the colour its
// pixels must have. Stage 0 reads (du, dv) from a signed map, V16U16 or V8U8,
// and turns it through the bump matrix into an offset of stage 1's
// coordinates (du' = du·M00 + dv·M10, dv' = du·M01 + dv·M11); stage 1's
// coordinates come from the vertex or from the camera-space position through
// its texture matrix; a matrix set in a later frame holds from then on. Every
// expected colour is worked out here from the formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tests/gpu/bumped_draws.h"
#include "tests/gpu/draw_check_support.h"

namespace tl::gpu::test {
namespace {

struct ContractCase {
  const char* name;
  void (*draw)(Device& device);
  // What pixel (x, y) must show, or nothing where the case says nothing.
  std::optional<PixelWant> (*expected)(int x, int y);
  int minimumChecked;
};
void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }

// ---- The glass ball's refraction: V16U16 under a perspective camera ----

void DrawRefraction(Device& device) {
  refraction::SetStandingStates(device);
  device.Clear(ClearFlags::Target, refraction::kBackdrop, 1.0f);
  refraction::DrawRefractedBall(device);
}

// Stage 1's coordinates are the camera-space position through the texture
// matrix, two components: its fourth column (the depth in w) must not divide
// them.
std::optional<PixelWant> RefractionAt(int x, int y) {
  const refraction::OnBall p = refraction::Seen(x, y);
  if (refraction::Outside(p)) return PixelWant{refraction::kBackdrop, 3};
  // Away from the quad's edges and the quadrants' borders (linear filtering).
  if (!refraction::Inside(p, 10) || std::abs(p.u - 0.5f) < 10.0f / 256 || std::abs(p.v - 0.5f) < 10.0f / 256)
    return std::nullopt;
  // (s, t) = (x_c·m11 + m41, y_c·m22 + m42) + (du·M00, dv·M11).
  const Matrix t = refraction::RefractionMatrix();
  const float du = static_cast<float>(refraction::kDu[p.u < 0.5f ? 0 : 1]) / 32767;
  const float dv = static_cast<float>(refraction::kDv[p.v < 0.5f ? 0 : 1]) / 32767;
  const float s = p.xc * t.m[0][0] + t.m[3][0] + du * refraction::kMat00;
  const float tt = p.yc * t.m[1][1] + t.m[3][1] + dv * refraction::kMat11;
  // Both stages leave the alpha alone: the (white) diffuse alpha.
  return PixelWant{MakeArgb(0xFF, Byte(RampAt(s, 4)), Byte(RampAt(tt, 4)), 0x80), 3};
}

// ---- The lake's ripples: V8U8 read clamped, a turning matrix, a mirrored lookup ----

void DrawRipplesOnce(Device& device, float phase) {
  lake::SetStandingStates(device);
  const lake::Resources resources = lake::MakeResources(device);
  ASSERT_TRUE(resources.bumpMap && resources.reflection && resources.mesh && resources.tint && resources.band);
  lake::DrawRipples(device, resources, phase);
}

// The matrix turned by 1 radian, then, after the tints and a new frame, by 4.
void DrawRipplesAFrameLater(Device& device) {
  lake::SetStandingStates(device);
  const lake::Resources resources = lake::MakeResources(device);
  ASSERT_TRUE(resources.bumpMap && resources.reflection && resources.mesh && resources.tint && resources.band);
  ASSERT_NO_FATAL_FAILURE(lake::DrawRipples(device, resources, 1.0f));
  ASSERT_NO_FATAL_FAILURE(lake::DrawTints(device, resources));
  ASSERT_NO_FATAL_FAILURE(NextFrame(device));
  lake::DrawRipples(device, resources, 4.0f);
}

std::optional<PixelWant> RipplesAt(float phase, int x, int y) {
  if (x == 20 && y == 29) return PixelWant{lake::kPicture, 0};  // above the horizon
  // Pixels whose bump coordinates lie in a clamped corner: x = 1 and 8 read
  // column 0, 52 and 62 column 1; y = 31 and 33 row 0, 45 and 47 row 1.
  const bool column = x == 1 || x == 8 || x == 52 || x == 62, row = y == 31 || y == 33 || y == 45 || y == 47;
  if (!column || !row) return std::nullopt;
  const lake::BumpMatrix m = lake::TurnedBumpMatrix(phase);
  const std::int8_t* texel = lake::kBump[y < 39 ? 0 : 1][x < 32 ? 0 : 1];
  const float du = static_cast<float>(texel[0]) / 127, dv = static_cast<float>(texel[1]) / 127;
  // du' = du·M00 + dv·M10, dv' = du·M01 + dv·M11 on the picture pair.
  const float s = static_cast<float>(x) / 64 + du * m.m00 + dv * m.m10;
  const float t = 0.625f - 0.375f * (static_cast<float>(y) - lake::kHorizon) / 18 + du * m.m01 + dv * m.m11;
  // Opaque: the bump stage keeps the (white) diffuse alpha, and blending changes nothing.
  return PixelWant{MakeArgb(0xFF, Byte(RampAt(Mirror(s), 4)), Byte(RampAt(Mirror(t), 4)), 0x80), 3};
}

const ContractCase kCases[] = {
    {"V16U16BendsACameraSpaceLookupThroughAPerspectiveTextureMatrix", DrawRefraction, RefractionAt, 1001},
    {"V8U8TurnedByTheBumpMatrixIntoAMirroredLookup", [](Device& device) { DrawRipplesOnce(device, 1.0f); },
     [](int x, int y) { return RipplesAt(1.0f, x, y); }, 17},
    {"BumpMatrixSetAFrameLaterHolds", DrawRipplesAFrameLater, [](int x, int y) { return RipplesAt(4.0f, x, y); }, 17},
};

class DeviceContract : public GpuTest, public ::testing::WithParamInterface<ContractCase> {};

TEST_P(DeviceContract, BumpedLookupsFollowTheStageFormulas) {
  const ContractCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.draw(*device));
  const int checked = ExpectPixelsWithin(BackBuffer(), c.expected);
  EXPECT_GE(checked, c.minimumChecked);
  EXPECT_TRUE(misuses.empty());
}

INSTANTIATE_TEST_SUITE_P(Gpu, DeviceContract, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tl::gpu::test

// The camera item: its stored form, its clock and the drift.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "platform/crt/rand.h"
#include "platform/math/matrix.h"
#include "scenes/dsm_camera.h"

namespace tl {
namespace {

// Builds a stored camera item: the header with the given class name and version, then motion as a
// signed integer, then zoom and speed as unsigned ones. Later tests rely on ReadItem taking the
// three values in this same order.
std::vector<std::uint8_t> CameraBytes(const ds_string& className, std::uint32_t version, std::int32_t motion,
                                      std::uint32_t zoom, std::uint32_t speed) {
  MemorySink sink;
  DS_IOF_W out(sink);
  WriteItemHeader(out, className, version);
  out.WriteInt(motion);
  out.WriteUInt(zoom);
  out.WriteUInt(speed);
  return sink.Take();
}

// The header is read first and only its version is passed on to ReadItem. The class name is not
// checked here, which lets the next test feed in a foreign name.
DSM_Camera ReadCamera(const std::vector<std::uint8_t>& bytes) {
  ResourceBuffer buffer(bytes);
  DS_IOF_ResourceReader reader(buffer);
  DSM_Camera camera;
  camera.ReadItem(reader, ReadItemHeader(reader).version);
  return camera;
}

// Only motion and zoom are set. Speed keeps its default of 50, which derives to 1.0, so camera
// time equals the time passed to Advance.
DSM_Camera MovingCamera(std::uint32_t zoom) {
  DSM_Camera camera;
  camera.motion.SetValue(1);
  camera.zoom.SetValue(zoom);
  return camera;
}

// The derived values are the stored ones scaled down. Zoom 120 gives 1.2 and 200 gives 2.0. Speed
// 50 gives 1.0 and 100 gives 2.0.
TEST(DsmCameraTest, DefaultsAreStillWithZoomOnePointTwoAtRealTime) {
  const DSM_Camera camera;
  EXPECT_EQ(camera.motion.Value(), 0);
  EXPECT_EQ(camera.zoom.Value(), 120u);
  EXPECT_FLOAT_EQ(camera.zoom.Derived(), 1.2f);
  EXPECT_EQ(camera.speed.Value(), 50u);
  EXPECT_FLOAT_EQ(camera.speed.Derived(), 1.0f);
  EXPECT_FALSE(camera.IsArmed());
}

// Both the matching header and the foreign one (name Other, version 7) read the same three values.
// Writing them back always produces the DSM_Camera version 1 header.
TEST(DsmCameraTest, ReadsItsThreeValuesWhateverTheHeaderSaysAndWritesThemBack) {
  for (const auto& [name, version] : {std::pair<ds_string, std::uint32_t>{u"DSM_Camera", 1}, {u"Other", 7}}) {
    const DSM_Camera camera = ReadCamera(CameraBytes(name, version, -3, 200, 100));
    EXPECT_EQ(camera.motion.Value(), -3);
    EXPECT_EQ(camera.zoom.Value(), 200u);
    EXPECT_FLOAT_EQ(camera.zoom.Derived(), 2.0f) << "the zoom factor follows the stored value";
    EXPECT_FLOAT_EQ(camera.speed.Derived(), 2.0f);

    MemorySink sink;
    DS_IOF_W out(sink);
    camera.Write(out);
    EXPECT_EQ(sink.Bytes(), CameraBytes(u"DSM_Camera", 1, -3, 200, 100));
  }
}

// Six bytes short leaves the motion and only two bytes of the zoom. The partial zoom is not
// applied, so zoom and speed keep their defaults of 120 and 50.
TEST(DsmCameraTest, ATruncatedCameraKeepsWhatItCouldNotRead) {
  std::vector<std::uint8_t> bytes = CameraBytes(u"DSM_Camera", 1, 1, 300, 75);
  bytes.resize(bytes.size() - 6);  // the speed and half the zoom are missing
  const DSM_Camera camera = ReadCamera(bytes);
  EXPECT_EQ(camera.motion.Value(), 1);
  EXPECT_EQ(camera.zoom.Value(), 120u);
  EXPECT_FLOAT_EQ(camera.zoom.Derived(), 1.2f);
  EXPECT_EQ(camera.speed.Value(), 50u);
}

TEST(DsmCameraTest, WithoutMotionOrBeforeArmingThePictureStandsStill) {
  DSM_Camera unarmed = MovingCamera(150);
  DSM_Camera still;
  still.ArmCamera();
  for (DSM_Camera* camera : {&unarmed, &still}) {
    for (float t = 0.1f; t < 3; t += 0.1f) {
      const CameraPose pose = camera->Advance(t);
      EXPECT_EQ(pose.zoom, 1.0f);
      EXPECT_EQ(pose.panX, 0.0f);
      EXPECT_EQ(pose.panY, 0.0f);
    }
    EXPECT_GT(camera->speed.Phase(), 2.8f) << "the clock runs all the same";
  }
}

// The C library generator from its start state draws 41, 18467, 6334, 26500,
// 19169: 41 is odd, so the first segment is a move to
// (2 × 18467 ÷ 32767 − 1, 2 × 6334 ÷ 32767 − 1) lasting 5 + 2 × 26500 ÷ 32767.
TEST(DsmCameraTest, TheFirstSegmentAfterArmingEasesFromTheCentreToRandomPans) {
  ResetRandForTests();
  DSM_Camera camera = MovingCamera(150);
  // ArmCamera reports whether the camera was already armed, so the first arming returns false.
  EXPECT_FALSE(camera.ArmCamera());
  const float targetX = 2.0f * 18467 / 32767 - 1, targetY = 2.0f * 6334 / 32767 - 1;
  const float length = 5 + 2.0f * 26500 / 32767;

  // Zoom 150 shows as 1.5. The pans are still 0 because the new segment starts at the centre and
  // its ease is 0 at the start.
  const CameraPose first = camera.Advance(0.1f);
  EXPECT_FLOAT_EQ(first.zoom, 1.5f);
  EXPECT_EQ(first.panX, 0.0f);
  EXPECT_EQ(first.panY, 0.0f);
  // The next draw is the fifth number of the sequence, which proves the segment consumed exactly
  // four.
  EXPECT_EQ(Rand(), 19169) << "a moving segment draws exactly four numbers";

  // Camera time d = t here (speed 50); the segment started at d = 0.1.
  for (float t = 0.2f; t < 0.1f + length - 0.05f; t += 0.1f) {
    const CameraPose pose = camera.Advance(t);
    // The cosine ease runs from 0 at the segment start to 1 at its end. At mid-segment cos(π/2) =
    // 0, so f = 0.5 and the pan is half the target. The loop stops 0.05 before the end, so no new
    // segment is drawn.
    const float f = (1 - std::cos(kPi * (camera.speed.Phase() - 0.1f) / length)) / 2;
    ASSERT_NEAR(pose.panX, f * targetX, 1e-4) << "at " << t;
    ASSERT_NEAR(pose.panY, f * targetY, 1e-4) << "at " << t;
  }
  EXPECT_NEAR(camera.targetPanX, targetX, 1e-6);
  EXPECT_NEAR(camera.segmentEnd, 0.1f + length, 1e-4);
}

// Each run resets the generator, so both runs see the same draws over 3000 frames of 0.04, which
// is 120 seconds.
TEST(DsmCameraTest, DriftIsDeterministicContinuousAndRestsOrMoves) {
  const auto run = [] {
    ResetRandForTests();
    DSM_Camera camera = MovingCamera(130);
    camera.ArmCamera();
    std::vector<CameraPose> poses;
    int rests = 0, moves = 0;
    float segmentStart = -1;
    for (int frame = 1; frame <= 3000; ++frame) {
      poses.push_back(camera.Advance(static_cast<float>(frame) * 0.04f));
      // A changed segmentStart marks a new segment. A length of 0.5 is a rest; any other length is
      // a move of 5 plus up to 2.
      if (camera.segmentStart != segmentStart) {
        segmentStart = camera.segmentStart;
        const float length = camera.segmentEnd - camera.segmentStart;
        if (std::abs(length - 0.5f) < 1e-4f) {
          ++rests;
          EXPECT_EQ(camera.startPanX, camera.targetPanX) << "a rest keeps the pans";
        } else {
          ++moves;
          EXPECT_GE(length, 5.0f);
          EXPECT_LE(length, 7.0f);
        }
      }
      EXPECT_LE(std::abs(poses.back().panX), 1.0f);
      EXPECT_LE(std::abs(poses.back().panY), 1.0f);
      if (poses.size() > 1) {
        // The fastest ease covers 2 pan units in 5 s at up to π/2 times the
        // mean rate: far below 0.1 per 0.04 s frame; a jump would exceed it.
        EXPECT_LT(std::abs(poses.back().panX - poses[poses.size() - 2].panX), 0.1f);
        EXPECT_LT(std::abs(poses.back().panY - poses[poses.size() - 2].panY), 0.1f);
      }
    }
    EXPECT_GT(rests, 0);
    EXPECT_GT(moves, 0);
    return poses;
  };
  // Floats are compared exactly, so the drift depends only on the draws and the times given.
  const std::vector<CameraPose> once = run(), again = run();
  ASSERT_EQ(once.size(), again.size());
  for (std::size_t i = 0; i < once.size(); ++i) {
    ASSERT_EQ(once[i].panX, again[i].panX) << "frame " << i;
    ASSERT_EQ(once[i].panY, again[i].panY) << "frame " << i;
  }
}

// Going from 1.1 back to 0.5 records a step of 0 and leaves the phase and the pose unchanged. The
// following 0.6 then adds 0.1, because the earlier time becomes the new reference.
TEST(DsmCameraTest, TimeRunningBackwardsAddsNothing) {
  ResetRandForTests();
  DSM_Camera camera = MovingCamera(150);
  camera.ArmCamera();
  camera.Advance(1.0f);
  camera.Advance(1.1f);
  const float phase = camera.speed.Phase();
  const CameraPose before = camera.Advance(1.1f);
  const CameraPose back = camera.Advance(0.5f);
  EXPECT_EQ(camera.speed.LastStep(), 0.0f);
  EXPECT_EQ(camera.speed.Phase(), phase);
  EXPECT_EQ(back.panX, before.panX);
  EXPECT_EQ(back.panY, before.panY);
  camera.Advance(0.6f);
  EXPECT_NEAR(camera.speed.Phase(), phase + 0.1f, 1e-5) << "and it goes on from the earlier time";
}

// Arming again sets the target to the centre and segmentEnd to 0, which forces a new segment on
// the next Advance.
TEST(DsmCameraTest, ArmingRestartsTheDriftFromTheCentre) {
  ResetRandForTests();
  DSM_Camera camera = MovingCamera(150);
  camera.ArmCamera();
  for (float t = 0.1f; t < 4; t += 0.1f) camera.Advance(t);
  ASSERT_NE(camera.Advance(4).panX, 0.0f);

  EXPECT_TRUE(camera.ArmCamera()) << "it was armed before";
  EXPECT_EQ(camera.targetPanX, 0.0f);
  EXPECT_EQ(camera.segmentEnd, 0.0f);
  const float phase = camera.speed.Phase();
  // The phase was not reset, so the new segment starts at the old phase plus 0.1, with the pan at
  // 0 where its ease begins.
  const CameraPose restarted = camera.Advance(4.1f);
  EXPECT_EQ(restarted.panX, 0.0f);
  EXPECT_EQ(restarted.panY, 0.0f);
  EXPECT_NEAR(camera.segmentStart, phase + 0.1f, 1e-5) << "the clock kept its time";
}

}  // namespace
}  // namespace tl

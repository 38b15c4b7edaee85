// A 3D layer allocates nothing per frame: its copies' controllers change
// their frames' matrices in place and the scene draws the items as they are.
// The global operator new of this test program counts every allocation (the
// driver's own memory is not ours to count).

#include <gtest/gtest.h>

#include <string>

#include "bench/allocation_counter.h"
#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "layers/objects3d/clock.h"
#include "tests/objects3d/object_scene_fixture.h"

namespace tl::test {
namespace {

constexpr int kWarmUpFrames = 5;

using ObjectNoAllocation = ObjectSceneTest;

TEST_F(ObjectNoAllocation, FramesAfterTheFirstAllocateNothing) {
  MakeScene();
  DS_ButterflyConstructor butterflies;
  butterflies.count.SetValue(50);
  Place(butterflies);
  DS_ClockConstructor clock;
  clock.size.SetValue(200);
  Place(clock);
  DS_3D_in_2D_array_Constructor leaves;
  const std::string x = "xof 0303txt 0032\nMesh leaf {\n 3;\n -10;-10;0;, 10;-10;0;, 0;10;0;;\n 1;\n 3;0,1,2;;\n}\n";
  leaves.meshFile.name = u"leaf.x";
  leaves.meshFile.bytes.assign(x.begin(), x.end());
  leaves.count.SetValue(50);
  leaves.fallSettings.leafSize.SetValue(30);
  Place(leaves);
  // A few frames first: the driver compiles its variants of a program (with
  // the C++ allocator, which this program counts) as the states it meets
  // change, in the first frames.
  for (int frame = 1; frame <= kWarmUpFrames; ++frame) DrawFrame(0.05f * static_cast<float>(frame));
  const long long before = AllocationCount();
  for (int frame = kWarmUpFrames + 1; frame <= 60; ++frame) DrawFrame(0.05f * static_cast<float>(frame));
  EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
}  // namespace tl::test

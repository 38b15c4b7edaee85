// Every test of this program plays into the file driver's output, opened once.

#include <gtest/gtest.h>

#include "tests/sound/disk_output.h"

namespace tl::test {
namespace {

class DiskOutputEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(DiskOutput::Open()) << "the file-writing audio driver did not open"; }
  void TearDown() override { DiskOutput::Close(); }
};

// GoogleTest owns the environment.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DiskOutputEnvironment);

}  // namespace
}  // namespace tl::test

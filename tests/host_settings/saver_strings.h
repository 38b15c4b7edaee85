#pragma once
// The saver's string table as its resource manifest lists it, so that tests
// see the texts the executable carries.

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/error_text.h"
#include "tests/settings/settings_test_support.h"
#include "tools/respack/manifest.h"

namespace tl::test {

inline StringLoader SaverStrings() {
  auto table = std::make_shared<std::map<std::uint32_t, std::string>>();
  const Expected<std::vector<respack::ManifestLine>> lines = respack::ParseManifest(ReadWholeFile(TL_SAVER_MANIFEST));
  EXPECT_TRUE(lines.has_value()) << lines.error();
  if (lines) {
    for (const respack::ManifestLine& line : *lines) {
      if (line.isText && line.type == res::ResourceType::Number(res::kRtString)) (*table)[line.id] = line.text;
    }
  }
  return [table](std::uint32_t id) -> std::optional<std::string> {
    const auto found = table->find(id);
    if (found == table->end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace tl::test

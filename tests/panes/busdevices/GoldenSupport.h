#pragma once
// Golden texts: a test compares its output with the committed file; with
// QB_UPDATE_GOLDENS=1 in the environment it writes the file instead (and
// the test still fails, so an update is never silent).

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace busdev::test {

inline const std::string kGoldenFolder = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/golden/";
inline const std::string kNameFolder = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/names/";

inline void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = kGoldenFolder + name + ".txt";
    const char* update = std::getenv("QB_UPDATE_GOLDENS");
    if (update && *update == '1') {
        plat::WriteFileAtomic(path, text);
        ADD_FAILURE() << "golden written: " << path;
        return;
    }
    auto golden = plat::ReadFileText(path);
    ASSERT_TRUE(golden) << "missing golden " << path;
    EXPECT_EQ(*golden, text) << "golden " << name;
}

} // namespace busdev::test

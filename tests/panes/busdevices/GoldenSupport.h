#pragma once
// Golden texts: a test compares its output with the committed file, kept
// as a guard against changes; the fields of each report are also checked
// against values written out by hand in the tests beside them.

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace busdev::test {

inline const std::string kGoldenFolder = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/golden/";
inline const std::string kNameFolder = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/names/";

inline void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = kGoldenFolder + name + ".txt";
    auto golden = plat::ReadFileText(path);
    ASSERT_TRUE(golden) << "missing golden " << path;
    EXPECT_EQ(*golden, text) << "golden " << name;
}

} // namespace busdev::test

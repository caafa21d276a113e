#include "appbase/TargetWindowSize.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

TEST(TargetWindowSize, ShortAndLongTexts) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"256K", 262144u}, {"256", 262144u}, {"64", 65536u},    {"8M", 8388608u}, {"1", 1048576u},
        {"1m", 1048576u},  {"64k", 65536u},  {"512k", 524288u}, {"3M", std::nullopt}, {"", std::nullopt},
        {"1K", std::nullopt}, {"64M", std::nullopt}, {"M", std::nullopt}, {"0064", std::nullopt}, {"8MB", std::nullopt}};
    for (auto [text, size] : cases) EXPECT_EQ(app::tables::FindTargetWindowSize(text), size) << text;
    EXPECT_EQ(app::tables::TargetWindowSizes().size(), 8u);
}

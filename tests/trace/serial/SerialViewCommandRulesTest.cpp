// The view commands' rules as one table: zoom, absolute time zero checks, bookmark steps.
#include "trace/serial/SerialViewCommandRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace serialview;

TEST(SerialViewCommandRules, CommandTable)
{
    const std::vector<std::int64_t> marks = {3, 10, 42};
    auto text = [](std::optional<std::int64_t> v) { return v ? std::to_string(*v) : std::string("none"); };
    auto checks = [](AbsTimeChecks c) {
        return std::string(c.first ? "F" : "-") + (c.trigger ? "T" : "-") + (c.recorded ? "R" : "-");
    };
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Zoom In from 170", [] { return std::to_string(ZoomStep(170, true)); }, "180"},
        {"Zoom In from 100", [] { return std::to_string(ZoomStep(100, true)); }, "120"},
        {"Zoom In at 180 disabled", [] { return std::to_string(ZoomEnabled(180, true)); }, "0"},
        {"Zoom In at 160 enabled", [] { return std::to_string(ZoomEnabled(160, true)); }, "1"},
        {"Zoom Out from 50", [] { return std::to_string(ZoomStep(50, false)); }, "40"},
        {"Zoom Out at 40 disabled", [] { return std::to_string(ZoomEnabled(40, false)); }, "0"},
        {"Zoom Out at 60 enabled", [] { return std::to_string(ZoomEnabled(60, false)); }, "1"},
        {"Zero at first, trigger first", [&] { return checks(AbsTimeZeroChecks(0, 0)); }, "FT-"},
        {"Zero at first, trigger later", [&] { return checks(AbsTimeZeroChecks(0, 4)); }, "F--"},
        {"Zero at trigger (-1)", [&] { return checks(AbsTimeZeroChecks(-1, 4)); }, "-T-"},
        {"Zero here on the trigger", [&] { return checks(AbsTimeZeroChecks(4, 4)); }, "-T-"},
        {"Zero here elsewhere", [&] { return checks(AbsTimeZeroChecks(7, 4)); }, "---"},
        {"As recorded", [&] { return checks(AbsTimeZeroChecks(-2, 4)); }, "--R"},
        {"Next bookmark", [&] { return text(StepBookmark(marks, 3, true)); }, "10"},
        {"Next bookmark between", [&] { return text(StepBookmark(marks, 11, true)); }, "42"},
        {"Next bookmark wraps from the last", [&] { return text(StepBookmark(marks, 42, true)); }, "3"},
        {"Next bookmark wraps past the last", [&] { return text(StepBookmark(marks, 99, true)); }, "3"},
        {"Previous bookmark", [&] { return text(StepBookmark(marks, 42, false)); }, "10"},
        {"Previous bookmark wraps from the first", [&] { return text(StepBookmark(marks, 3, false)); }, "42"},
        {"Previous bookmark wraps from row 0", [&] { return text(StepBookmark(marks, 0, false)); }, "42"},
        {"No bookmarks", [&] { return text(StepBookmark({}, 5, true)); }, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
    EXPECT_STREQ(kNoBookmarksText, "Warning: No bookmarks defined");
}

}  // namespace

// The command input pane's prompt, history, answer keys and field texts.
#include "exerciser/frame/ExerciserPaneRules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace exer;

// Compares the prompt, history, answer and field text rules of the input pane with results written
// out by hand. The functions take plain values and return texts, numbers or an optional answer, so
// no window is created. No state is shared between tests, as each builds its own inputs. Inside
// the prompt and history tests the order of the checks matters, because the changed fields and the
// history position carry over from one line to the next.
TEST(ExerciserPaneRules, Prompts) {
    PromptInput in;
    in.busType = 0;
    EXPECT_EQ(PromptText(in), "PCI: ");
    in.busType = 1;
    EXPECT_EQ(PromptText(in), "PCI-X: ");
    in.busType = 2;
    EXPECT_EQ(PromptText(in), "VME: ");
    // Bus types 4 and 5 have no prompt of their own and give a bare word, without colon or blank.
    in.busType = 5;
    EXPECT_EQ(PromptText(in), "Undefined");
    in.busType = 4;
    EXPECT_EQ(PromptText(in), "Undefined");

    PromptInput host;
    host.busType = 0;
    host.host = true;
    EXPECT_EQ(PromptText(host), "HOST: ");
    host.interfaceType = 2;
    EXPECT_EQ(PromptText(host), "HOST (local): ");
    host.interfaceType = 3;
    host.connected = true;
    host.address = 0x7F000001;
    EXPECT_TRUE(PromptNeedsLookup(host));
    EXPECT_EQ(PromptText(host), "HOST (127.0.0.1): ");   // until the name is known
    host.resolvedName = "localhost";
    EXPECT_EQ(PromptText(host), "HOST (localhost): ");
    // The all-ones address counts as no address, so even the resolved name still set above is left
    // out.
    host.address = 0xFFFFFFFF;
    EXPECT_FALSE(PromptNeedsLookup(host));
    EXPECT_EQ(PromptText(host), "HOST: ");
}

TEST(ExerciserPaneRules, IpAddressText) {
    // The highest byte comes first: C0, A8, 01, 02 give 192, 168, 1, 2.
    EXPECT_EQ(IpAddressToString(0xC0A80102), "192.168.1.2");
    EXPECT_EQ(IpAddressToString(0), "0.0.0.0");
    EXPECT_EQ(IpAddressToString(0xFFFFFFFF), "255.255.255.255");
}

TEST(ExerciserPaneRules, HistoryKeepsTenNewestFirst) {
    CCommandHistory h;
    // Eleven adds against room for ten: "d 1" drops out and "d 11" to "d 2" stay.
    for (int i = 1; i <= 11; ++i) h.Add("d " + std::to_string(i));
    std::vector<std::string> expected;
    for (int i = 11; i >= 2; --i) expected.push_back("d " + std::to_string(i));
    EXPECT_EQ(h.Lines(), expected);
    h.Add("  d 5  ");   // trimmed, moved to the top
    const std::vector<std::string> lines = h.Lines();
    EXPECT_EQ(lines.front(), "d 5");
    EXPECT_EQ(lines.size(), 10u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "d 5"), 1);
}

TEST(ExerciserPaneRules, HistoryArrows) {
    CCommandHistory h;
    EXPECT_EQ(h.Up(), "");
    h.Add("a");
    h.Add("b");
    EXPECT_EQ(h.Up(), "b");
    EXPECT_EQ(h.Up(), "a");
    EXPECT_EQ(h.Up(), "a");   // the oldest stays
    // The extra Up at the oldest entry is not counted, so a single Down already reaches "b".
    EXPECT_EQ(h.Down(), "b");
    EXPECT_EQ(h.Down(), "");
    EXPECT_EQ(h.Down(), "");
    // Choose counts from 0 at the newest entry, and an index past the end gives an empty text.
    EXPECT_EQ(h.Choose(1), "a");
    EXPECT_EQ(h.Choose(5), "");
}

TEST(ExerciserPaneRules, AnswerKeys) {
    const struct {
        char32_t key;
        std::uint32_t answer;
    } rows[] = {{27, 527}, {U'.', 527}, {U'q', 527}, {U'Q', 527}, {U'n', 525}, {U'N', 525}, {U'p', 526},
                {U'P', 526}, {U's', 524}, {U'S', 524}, {U'a', 0},   {U'1', 0},   {U' ', 0},   {U'x', 0}};
    // The cast makes a failure print the key as a number.
    for (const auto& r : rows) EXPECT_EQ(AnswerOfKey(r.key), r.answer) << static_cast<int>(r.key);
}

TEST(ExerciserPaneRules, RefusedBlanks) {
    EXPECT_TRUE(IsRefusedBlank("d ", 2, U' '));
    EXPECT_TRUE(IsRefusedBlank("d 1", 1, U' '));    // before a blank
    EXPECT_FALSE(IsRefusedBlank("d", 1, U' '));
    EXPECT_FALSE(IsRefusedBlank("d ", 2, U'1'));
    EXPECT_FALSE(IsRefusedBlank("", 0, U' '));
}

TEST(ExerciserPaneRules, NewAddressAnswers) {
    EXPECT_FALSE(NewAddressAnswer("", "00001000", false, false));
    EXPECT_FALSE(NewAddressAnswer("10", "", false, false));
    // 800000 is one past the last local address and is clamped; masking would have given 0.
    auto local = NewAddressAnswer("800000", "000010", false, true);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->newAddress, "7FFFFF");
    auto within = NewAddressAnswer("7ffff0", "000010", false, true);
    EXPECT_EQ(within->newAddress, "7ffff0");
    // The register is padded to three upper-case digits and replaces the last part of the address.
    auto config = NewAddressAnswer("4c", "01:02:3:010", true, false);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->newAddress, "04C");
    EXPECT_EQ(config->address, "01:02:3:04C");
    auto plain = NewAddressAnswer("2000", "abc", false, false);
    EXPECT_EQ(plain->address, "ABC");
}

TEST(ExerciserPaneRules, FieldTexts) {
    // Each part is masked to its own width: 1FF to FF, 3F to 1F, F to 7, 7FF to 3FF.
    EXPECT_EQ(ConfigAddressText(0x1FF, 0x3F, 0xF, 0x7FF), "FF:1F:7:3FF");
    EXPECT_EQ(RegisterText(0x10), "010");
    EXPECT_EQ(AddressText(0x1000, false), "00001000");
    EXPECT_EQ(AddressText(0x1000, true), "001000");
    EXPECT_EQ(ValueText(0xAB), "000000AB");
    EXPECT_EQ(NewAddressLimit(true, false, 0), 3);
    // Local memory wins over the last argument, which alone would allow 16 digits.
    EXPECT_EQ(NewAddressLimit(false, true, 1), 6);
    EXPECT_EQ(NewAddressLimit(false, false, 1), 16);
    EXPECT_EQ(NewAddressLimit(false, false, 0), 8);
}

} // namespace

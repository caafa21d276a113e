/*
 * Answers questions about the parallel buses from fixed data: how many sampling modes and field
 * tables a bus has, where a table sits, and which text belongs to a mode, a trigger position or a
 * VME rule. SamplingModeCount is the base for the others, since the table count, the table index
 * and the mode-name check all derive from it. Returned strings and rule entries live in static
 * storage, so callers may keep references to them.
 */
#include "model/ParallelBusTables.h"

#include "platform/Text.h"

#include <array>

namespace parallelbus {

namespace {

// generated: 24 rules, 5 shared messages
constexpr const char* kVmeMessage0 = " changes during an interval when they should be stable.";
constexpr const char* kVmeMessage1 = " is aborted before the appropriate interrupt acknowledge cycle is started.";
constexpr const char* kVmeMessage2 = " driven low before DTACK* and BERR* have gone high.";
constexpr const char* kVmeMessage3 = " driven low before the bus has been properly granted to the master.";
constexpr const char* kVmeMessage4 = " inactive for an insufficient time between successive bus cycles (<30 ns).";
// Rule numbers have gaps, for example from 7 to 20, so a rule number is not a position in this
// array.
constexpr VmeRuleText kVmeRuleTexts[] = {
    {0, "A[7..0] or LWORD* Unstable", "One or more lines in A[7..0] or LWORD*", kVmeMessage0},
    {1, "A[15..8] Unstable", "One or more lines in A[15..8]", kVmeMessage0},
    {2, "A[23..16] Unstable", "One or more lines in A[23..16]", kVmeMessage0},
    {3, "A[31..24] Unstable", "One or more lines in A[31..24]", kVmeMessage0},
    {4, "D[7..0] Unstable", "One or more lines in D[7..0]", kVmeMessage0},
    {5, "D[15..8] Unstable", "One or more lines in D[15..8]", kVmeMessage0},
    {6, "D[23..16] Unstable", "One or more lines in D[23..16]", kVmeMessage0},
    {7, "D[31..24] Unstable", "One or more lines in D[31..24]", kVmeMessage0},
    {20, "IRQ1* Aborted", "Interrupt line IRQ1* ", kVmeMessage1},
    {21, "IRQ2* Aborted", "Interrupt line IRQ2* ", kVmeMessage1},
    {22, "IRQ3* Aborted", "Interrupt line IRQ3* ", kVmeMessage1},
    {23, "IRQ4* Aborted", "Interrupt line IRQ4* ", kVmeMessage1},
    {24, "IRQ5* Aborted", "Interrupt line IRQ5* ", kVmeMessage1},
    {25, "IRQ6* Aborted", "Interrupt line IRQ6* ", kVmeMessage1},
    {26, "IRQ7* Aborted", "Interrupt line IRQ7* ", kVmeMessage1},
    {28, "4.45 IACKIN* on early", "IACKIN* is", kVmeMessage2},
    {43, "2.20 AS* before BG", "AS* is", kVmeMessage3},
    {44, "2.28 DSx* before BG", "DS0* or DS1* are", kVmeMessage3},
    {45, "2.28 IACK* before BG", "IACK* is", kVmeMessage3},
    {46, "2.28 LWORD* before BG", "LWORD* is", kVmeMessage3},
    {47, "2.28 WRITE* before BG", "WRITE* is", kVmeMessage3},
    {48, "2.31 AS* off <30ns", "AS* is", kVmeMessage4},
    {49, "2.35 DSx* on early", "DS0* or DS1* are", kVmeMessage2},
    {50, "2.37 DSx*  off <30ns", "DS0* or DS1* are", kVmeMessage4},
};

const std::string& Undefined()
{
    // A static string is needed because callers receive a reference; a temporary would be gone on
    // return.
    static const std::string text = "UNDEFINED";
    return text;
}

} // namespace

int SamplingModeCount(int busType)
{
    switch (busType) {
    case kBusPci:
    case kBusPcix: return 3;
    case kBusVme: return 2;
    // The 0 makes an unknown bus fail every mode check below without a test of its own.
    default: return 0;
    }
}

// This gives 3 x 3 = 9 tables for PCI and PCI-X, and 3 x 2 = 6 for VME.
int FieldTableCount(int busType) { return kFieldSetCount * SamplingModeCount(busType); }

int FieldTableIndex(int busType, int fieldSet, int mode)
{
    const int modes = SamplingModeCount(busType);
    if (fieldSet < 0 || fieldSet >= kFieldSetCount || mode < 0 || mode >= modes)
        return -1;
    // The modes of one field set lie side by side. VME set 2, mode 1 gives 2 * 2 + 1 = 5, the last
    // of its six tables.
    return fieldSet * modes + mode;
}

const std::string& SamplingModeName(int busType, int mode)
{
    static const std::array<std::string, 3> kPci = {"TRANSFER", "STANDARD", "CLOCK"};
    static const std::array<std::string, 2> kVme = {"STATE", "TIMING"};
    // The check guards the array access, so the counts in SamplingModeCount must agree with the
    // sizes of these two arrays.
    if (mode >= 0 && mode < SamplingModeCount(busType))
        return busType == kBusVme ? kVme[static_cast<std::size_t>(mode)] : kPci[static_cast<std::size_t>(mode)];
    return Undefined();
}

const std::string& TriggerPositionText(int index)
{
    static const std::array<std::string, kTriggerPositionCount + 1> kTexts = [] {
        std::array<std::string, kTriggerPositionCount + 1> texts;
        for (int i = 0; i < kTriggerPositionCount; ++i)
            texts[static_cast<std::size_t>(i)] = plat::Format("%d%%", i);
        // The extra last element holds the fallback text, so a lookup needs no separate branch for
        // its return value.
        texts[kTriggerPositionCount] = "UNDEFINED";
        return texts;
    }();
    // Index 37 yields "37%", while -1 and 101 are both redirected to the fallback element.
    const int i = index >= 0 && index < kTriggerPositionCount ? index : kTriggerPositionCount;
    return kTexts[static_cast<std::size_t>(i)];
}

std::span<const VmeRuleText> VmeRuleTexts() { return kVmeRuleTexts; }

// Compares rule numbers one by one. Rule 28 is found and has identifier 12028, whereas 27 is not
// listed and gives null, so callers must test the pointer.
const VmeRuleText* FindVmeRuleText(int rule)
{
    for (const VmeRuleText& r : kVmeRuleTexts)
        if (r.rule == rule)
            return &r;
    return nullptr;
}

} // namespace parallelbus

/*
 * Builds the list of pages a master sheet shows for the connected exerciser. Two constant tables
 * hold a descriptor and a defaults record per page kind, both in kind order so that one index
 * serves both. PlanMasterSheet walks them, leaves out what host mode skips, swaps list texts in a
 * copy of each descriptor and adds a pointer to the shared defaults. The swaps recognise a list by
 * its text, so a null slot or a text they don't look for passes through unchanged.
 */
#include "exerciser/pages/MasterPageTables.h"

#include <cstring>
#include <initializer_list>

namespace exer::pages {

namespace {

using namespace lists;

// The labels that go with an input.
constexpr void ShowWithLabels(std::array<std::uint32_t, kMasterControlCount>& s, int input) {
    // Index 0 stands for control 1601, so input 1602 shows entry 1 and, through the default case,
    // its label at entry 0. An input of 1601 would reach below the array; States takes that
    // control as a flag instead.
    const auto on = [&s](int id) { s[static_cast<std::size_t>(id - kMasterFirstControl)] = kStateShown; };
    on(input);
    switch (input) {
    case 1622: on(1621); on(1623); break;
    case 1631: on(1630); on(1632); break;
    case 1633: on(1634); break;
    default: on(input - 1); break;
    }
}

// Every control starts hidden, so a row names just its inputs and their labels follow from them.
constexpr std::array<std::uint32_t, kMasterControlCount> States(std::initializer_list<int> inputs, bool label1601 = false) {
    std::array<std::uint32_t, kMasterControlCount> s{};
    for (auto& v : s) v = kStateHidden;
    for (int i : inputs) ShowWithLabels(s, i);
    if (label1601) s[0] = kStateShown;
    return s;
}

constexpr std::array<const char*, 6> kNoLabels{};

// A row's position must equal its kind, because PlanMasterSheet uses the same index for kDefaults.
// The lists are starting texts (PCI commands, three spaces, sizes up to 8 bytes) that the plan
// turns into those of the mode. kDmaDirections sits in the space slot but matches none of the
// space texts, so it stays.
const std::array<MasterPageDescriptor, kMasterKindCount> kDescriptors = {{
    {kMasterDisplay, "Display", 0, States({1602, 1604, 1606, 1608, 1622, 1625}), kNoLabels,
     {kThreeSpaces, kPciRead, nullptr, nullptr, nullptr, nullptr, nullptr, kSizes64, nullptr}},
    {kMasterModify, "Modify", 0, States({1602, 1604, 1606, 1610, 1625}), kNoLabels,
     {kThreeSpaces, kPciRead, kPciWrite, nullptr, nullptr, nullptr, nullptr, kSizes64, nullptr}},
    {kMasterWrite, "Write", 0, States({1602, 1604, 1610, 1622, 1625}), kNoLabels,
     {kThreeSpaces, nullptr, kPciWrite, nullptr, nullptr, nullptr, nullptr, kSizes64, nullptr}},
    {kMasterFill, "Fill", 0, States({1602, 1604, 1608, 1610, 1612, 1622, 1625, 1627, 1629}), kNoLabels,
     {kThreeSpaces, nullptr, kPciWrite, nullptr, nullptr, nullptr, nullptr, kSizes64, kOutputTypes}},
    {kMasterDma, "DMA", 1,
     States({1602, 1604, 1606, 1608, 1610, 1612, 1614, 1616, 1618, 1620, 1622, 1625, 1631}),
     {"D&irection", "&Src Address", "Dst Add&ress", "Tr&ansfer Size", nullptr, nullptr},
     {kDmaDirections, kPciRead, kPciWrite, "1\n2\n", "Enabled\nDisabled\n", "Immediately\nOn Trigger\n",
      "Enabled\nDisabled\n", kDmaSizes64, nullptr}},
    {kMasterTest, "Test", 0, States({1602, 1604, 1606, 1608, 1610, 1612, 1622, 1625, 1627, 1629, 1631}), kNoLabels,
     {kThreeSpaces, kPciRead, kPciWrite, nullptr, nullptr, nullptr, nullptr, kSizes64, kOutputTypes}},
    {kMasterCompare, "Compare", 0, States({1602, 1604, 1606, 1608, 1612, 1622, 1625, 1627, 1629, 1631}), kNoLabels,
     {kThreeSpaces, kPciRead, kPciWrite, nullptr, nullptr, nullptr, nullptr, kSizes64, kOutputTypes}},
    {kMasterCycleSequence, "Cycle Sequence", 0,
     States({1602, 1604, 1606, 1608, 1612, 1622, 1625, 1627, 1629, 1631}),
     {nullptr, nullptr, nullptr, nullptr, "Co&mmand", nullptr},
     {kThreeSpaces, kPciAll, nullptr, nullptr, nullptr, nullptr, nullptr, kSizes64, kOutputTypes}},
    {kMasterExercise, "Exercise", 0, States({1604, 1606, 1608, 1610, 1612, 1622, 1627, 1629, 1631}), kNoLabels,
     {nullptr, kPciRead, kPciWrite, nullptr, nullptr, nullptr, nullptr, nullptr, kOutputTypes}},
    {kMasterSpecial, "Special", 1, States({1629}), kNoLabels,
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kSizes64, nullptr}},
    {kMasterIntack, "Intack", 1, States({}, true), {"No Parameters", nullptr, nullptr, nullptr, nullptr, nullptr},
     {}},
    {kMasterLoadMemory, "Load Memory", 0, States({1604, 1608, 1633}), kNoLabels, {}},
    {kMasterSaveMemory, "Save Memory", 0, States({1604, 1608, 1633}), kNoLabels, {}},
}};

// Starts from the struct's initial values and overrides them by kind. DMA keeps its transfer size
// in local, hence 4 there instead of 0. Kinds outside the list at the end get output 2, even those
// without an output list such as Intack.
constexpr MasterPageDefaults Defaults(std::uint32_t kind) {
    MasterPageDefaults d;
    if (kind == kMasterDisplay) {
        d.end = 0xFF;
        d.endReg = 0x3F;
    }
    if (kind == kMasterDma) {
        d.local = 4;
        d.burst = 0;
    }
    const bool value = kind == kMasterDisplay || kind == kMasterModify || kind == kMasterWrite || kind == kMasterFill ||
                       kind == kMasterDma || kind == kMasterSpecial;
    d.output = value ? 0 : 2;
    return d;
}

// Entry k must be Defaults(k). An entry left out would still compile and hold the struct's plain
// initial values instead of those of its kind.
const std::array<MasterPageDefaults, kMasterKindCount> kDefaults = {
    Defaults(0), Defaults(1), Defaults(2), Defaults(3), Defaults(4), Defaults(5), Defaults(6),
    Defaults(7), Defaults(8), Defaults(9), Defaults(10), Defaults(11), Defaults(12)};

// Compares contents, not pointers; a null slot matches nothing and so stays null.
bool Is(const char* text, const char* list) { return text && std::strcmp(text, list) == 0; }

} // namespace

const std::array<MasterPageDescriptor, kMasterKindCount>& MasterDescriptors() { return kDescriptors; }
const std::array<MasterPageDefaults, kMasterKindCount>& MasterDefaults() { return kDefaults; }

std::vector<MasterPagePlan> PlanMasterSheet(const MasterSheetMode& mode) {
    std::vector<MasterPagePlan> plan;
    for (std::size_t k = 0; k < kDescriptors.size(); ++k) {
        MasterPageDescriptor d = kDescriptors[k];   // the sheet's own copy
        // References into the copy: assigning to them changes d.lists and leaves kDescriptors
        // alone.
        const char*& space = d.lists[kListSpace];
        const char*& read = d.lists[kListRead];
        const char*& write = d.lists[kListWrite];
        const char*& size = d.lists[kListSize];
        // Kinds 0 to 2 offer one space more than the others: four against three on PCI and PCI-X,
        // three against two in host mode.
        const bool firstThree = d.kind <= kMasterWrite;
        // Cycle Sequence's read slot holds the combined command list.
        const bool combined = d.kind == kMasterCycleSequence;
        // Host mode is tested first, so the bus type has no say in the lists then.
        if (mode.host) {
            // Skipped kinds shift the pages after them: in host mode Load Memory, kind 11, is page
            // 8. A page index can't stand in for a kind.
            if (d.hostSkip) continue;
            if (combined) {
                if (Is(read, kPciAll) || Is(read, kPcixAll)) read = kHostAll;
            } else if (Is(read, kPciRead) || Is(read, kPcixRead)) {
                read = kHostRead;
            }
            if (Is(write, kPciWrite) || Is(write, kPcixWrite)) write = kHostWrite;
            if (firstThree) {
                if (Is(space, kFourSpaces)) space = kThreeSpaces;
            } else if (Is(space, kThreeSpaces)) {
                space = kTwoSpaces;
            }
        } else if (mode.busType == 2 || mode.busType == 4) {
            // the lists stay as they are
        } else {
            // Each test below looks for the other bus's list or the host's, and a list that
            // already fits matches neither. On PCI-X, Fill's kPciWrite becomes kPcixWrite; on PCI
            // it stays.
            const bool pcix = mode.busType == 1;
            if (combined) {
                if (Is(read, pcix ? kPciAll : kPcixAll) || Is(read, kHostAll)) read = pcix ? kPcixAll : kPciAll;
            } else if (Is(read, pcix ? kPciRead : kPcixRead) || Is(read, kHostRead)) {
                read = pcix ? kPcixRead : kPciRead;
            }
            if (Is(write, pcix ? kPciWrite : kPcixWrite) || Is(write, kHostWrite)) write = pcix ? kPcixWrite : kPciWrite;
            if (firstThree) {
                if (Is(space, kThreeSpaces)) space = kFourSpaces;
            } else if (Is(space, kTwoSpaces)) {
                space = kThreeSpaces;
            }
        }
        // Without 8-byte data the size lists lose their last item, so DMA is left with 4 bytes
        // alone.
        if (mode.allow8) {
            if (Is(size, kSizes32)) size = kSizes64;
            if (Is(size, kDmaSizes32)) size = kDmaSizes64;
        } else {
            if (Is(size, kSizes64)) size = kSizes32;
            if (Is(size, kDmaSizes64)) size = kDmaSizes32;
        }
        const bool addr64 = mode.host || mode.busType == 1 || mode.busType == 2 || mode.busType == 4;
        // The descriptor goes in by value, the defaults by address; that table has static storage,
        // so the pointer outlives the plan.
        plan.push_back({d, &kDefaults[k], mode.allow8, addr64, mode.smallMemory});
    }
    return plan;
}

} // namespace exer::pages

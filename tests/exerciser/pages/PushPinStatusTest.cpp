// The push-pin frame's answer to each exerciser status, as tables.
#include "exerciser/pages/PushPinStatus.h"

#include <gtest/gtest.h>

namespace {

using namespace exer::pages;

// Page kinds in sheet order. Each kind stands at its own index, so in these tests a page number
// and its kind are the same value.
const std::vector<std::uint32_t> kPciKinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A record with no command running. The value 2 marks a DMA channel as not active; the DMA test
// below uses 0 and 1 for active ones.
PushPinRecord Ready() {
    PushPinRecord r;
    r.ready = true;
    r.dma1 = r.dma2 = 2;
    return r;
}

TEST(PushPinStatus, ReadyClearsTheAnswersAndEnablesExecuteAndTabs) {
    PushPinStatus s;
    PushPinRecord r = Ready();
    // The four answers are set in the record, so finding them false in the update shows that the
    // ready state clears them instead of copying them.
    r.prev = r.same = r.next = r.quit = true;
    const PushPinUpdate u = s.SetStatus(r, SheetKind::PciMaster, 0, kPciKinds, false);
    EXPECT_TRUE(u.changed);
    EXPECT_FALSE(u.prev || u.same || u.next || u.quit);
    EXPECT_TRUE(u.execute && u.tabs);
}

TEST(PushPinStatus, DmaPageWithBothChannelsActive) {
    PushPinStatus s;
    PushPinRecord r = Ready();
    // Both 0 and 1 count as active. With the DMA page in front they block Execute and the tabs
    // although the record is still ready, and Quit is offered although the record never sets it.
    r.dma1 = 0;
    r.dma2 = 1;
    r.lastCommand = 516;
    const PushPinUpdate u = s.SetStatus(r, SheetKind::PciMaster, 4, kPciKinds, false);
    EXPECT_FALSE(u.execute);
    EXPECT_FALSE(u.tabs);
    EXPECT_TRUE(u.quit);
    // Code 516 belongs to page kind 4, so the page already in front is the one named.
    EXPECT_EQ(u.activate, 4);
}

TEST(PushPinStatus, RunningDisplayActivatesItsPageWithThePrompt) {
    // The same object serves both calls, because it remembers the last record. That memory is what
    // makes the repeated record report no change.
    PushPinStatus s;
    PushPinRecord r;
    // Code 503 is Display, kind 0, so the update moves from active page 3 to page 0. ready is not
    // set here, which leaves Execute off.
    r.lastCommand = 503;
    r.next = r.prev = r.same = r.quit = true;
    r.addressPrompt = true;
    r.addressText = "1000";
    r.dma1 = r.dma2 = 2;
    const PushPinUpdate u = s.SetStatus(r, SheetKind::PciMaster, 3, kPciKinds, false);
    EXPECT_EQ(u.activate, 0);
    EXPECT_TRUE(u.tell && u.addressPrompt && u.interactive);
    EXPECT_EQ(u.addressText, "1000");
    EXPECT_TRUE(u.next && u.prev && u.same && u.quit);
    EXPECT_FALSE(u.execute);
    // The same record again changes nothing.
    EXPECT_FALSE(s.SetStatus(r, SheetKind::PciMaster, 0, kPciKinds, false).changed);
}

TEST(PushPinStatus, CommandsWithoutAPage) {
    struct Case {
        SheetKind sheet;
        std::uint32_t code;
        int active;
        std::uint32_t dma1;
        bool host;
        bool quit;
        int activate;
    };
    // Code 600 has no page, so activate stays -1. Quit then survives only on the DMA page, index
    // 4, with an active channel: a host exerciser loses it on the PCI sheet but keeps it on VME,
    // and the Local sheet never gets it for this code. Code 537 does have a Local page, so its
    // answers pass through.
    const std::vector<Case> cases = {
        {SheetKind::PciMaster, 600, 0, 2, false, false, -1},
        {SheetKind::PciMaster, 600, 4, 0, false, true, -1},
        {SheetKind::PciMaster, 600, 4, 0, true, false, -1},
        {SheetKind::VmeMaster, 600, 4, 1, true, true, -1},
        {SheetKind::VmeMaster, 509, 2, 2, false, false, -1},   // no Intack page on VME
        {SheetKind::Local, 600, 4, 0, false, false, -1},
        {SheetKind::Local, 537, 0, 2, false, true, 4},
    };
    for (const Case& c : cases) {
        // A fresh status for each row, so no row can be taken for a repeat of the one before.
        PushPinStatus s;
        PushPinRecord r;
        r.lastCommand = c.code;
        r.quit = r.next = r.prev = r.same = true;
        r.dma1 = c.dma1;
        // The second channel stays inactive, which leaves dma1 alone to decide the DMA rows.
        r.dma2 = 2;
        const PushPinUpdate u = s.SetStatus(r, c.sheet, c.active, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, c.host);
        EXPECT_EQ(u.quit, c.quit) << c.code << " " << c.active;
        EXPECT_EQ(u.activate, c.activate) << c.code;
        if (c.activate < 0) {
            EXPECT_FALSE(u.next || u.prev || u.same) << c.code;
        }
        EXPECT_TRUE(u.tell);
    }
}

TEST(PushPinStatus, PageTables) {
    // Several codes can share a page: 502 and 570 both give 1, 503 and 571 give 0, 505 and 572
    // give 2.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pci = {
        {501, 5}, {502, 1}, {570, 1}, {503, 0}, {571, 0}, {504, 3}, {505, 2}, {572, 2}, {506, 6},
        {507, 7}, {508, 8}, {509, 10}, {510, 9}, {516, 4}, {534, 12}, {535, 11}};
    for (const auto& [code, kind] : pci) EXPECT_EQ(MasterKindForCode(code, false), kind) << code;
    // VME has no pages for 509 and 510, so the kinds after them close up: 535 moves from 11 to 9
    // and 534 from 12 to 10.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> vme = {
        {501, 5}, {502, 1}, {503, 0}, {504, 3}, {505, 2}, {506, 6}, {507, 7}, {508, 8}, {516, 4}, {534, 10}, {535, 9}};
    for (const auto& [code, kind] : vme) EXPECT_EQ(MasterKindForCode(code, true), kind) << code;
    // Except for 500, these codes do have a page in the PCI table, so the flag must be passed
    // correctly.
    for (std::uint32_t code : {570u, 571u, 572u, 509u, 510u, 500u}) EXPECT_FALSE(MasterKindForCode(code, true)) << code;
    const std::vector<std::pair<std::uint32_t, int>> local = {{519, 1}, {520, 0}, {521, 2}, {522, 3}, {536, 5}, {537, 4}};
    for (const auto& [code, page] : local) EXPECT_EQ(LocalPageForCode(code), page) << code;
    EXPECT_FALSE(LocalPageForCode(503));
}

TEST(PushPinStatus, VmeInterruptHidesTheAnswers) {
    PushPinStatus s;
    // The record is ready and the kind list is empty. Only the answers are hidden; Execute still
    // follows the ready state.
    const PushPinUpdate u = s.SetStatus(Ready(), SheetKind::VmeInterrupt, 0, {}, false);
    EXPECT_FALSE(u.answersShown);
    EXPECT_TRUE(u.execute);
}

} // namespace

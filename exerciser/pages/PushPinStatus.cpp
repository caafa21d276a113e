/*
 * Turns each exerciser status into an update for the frame's buttons, tabs and pages. SetStatus
 * first drops a status that brings nothing new, then refreshes the remembered buttons and copies
 * them to the update. Last, it maps the running command to a page through the two code tables and
 * adjusts the update by sheet kind. The remembered state carries over to the next call, where it
 * serves for the comparison.
 */
#include "exerciser/pages/PushPinStatus.h"

namespace exer::pages {

namespace {

bool Active(std::uint32_t state) { return state == 0 || state == 1; }

} // namespace

// Codes 534 and 535 give different kinds on the two master sheets; 570 to 572, 509 and 510 give
// one on the PCI sheet alone.
std::optional<std::uint32_t> MasterKindForCode(std::uint32_t code, bool vme) {
    switch (code) {
    case 501: return 5u;
    case 502: return 1u;
    case 503: return 0u;
    case 504: return 3u;
    case 505: return 2u;
    case 506: return 6u;
    case 507: return 7u;
    case 508: return 8u;
    case 516: return 4u;
    case 534: return vme ? 10u : 12u;
    case 535: return vme ? 9u : 11u;
    default: break;
    }
    if (vme) return std::nullopt;
    switch (code) {
    case 570: return 1u;
    case 571: return 0u;
    case 572: return 2u;
    case 509: return 10u;
    case 510: return 9u;
    default: return std::nullopt;
    }
}

std::optional<int> LocalPageForCode(std::uint32_t code) {
    switch (code) {
    case 519: return 1;
    case 520: return 0;
    case 521: return 2;
    case 522: return 3;
    case 536: return 5;
    case 537: return 4;
    default: return std::nullopt;
    }
}

PushPinUpdate PushPinStatus::SetStatus(const PushPinRecord& r, SheetKind sheet, int activeIndex,
                                       const std::vector<std::uint32_t>& pageKinds, bool host) {
    PushPinUpdate u;
    // Once execute_ is set, or while the record is ready, no status is dropped here.
    if (!execute_ && !r.ready && r.prev == prev_ && r.same == same_ && r.next == next_ && r.quit == quit_ &&
        r.addressText == addressText_ && r.valueText == valueText_)
        return u;
    u.changed = true;
    const bool dmaPage = activeIndex == 4;
    const bool anyDma = Active(r.dma1) || Active(r.dma2);
    // One active channel still leaves Execute on; it takes both to turn it off. With dma1 0 and
    // dma2 2 a ready record enables it.
    execute_ = r.ready && !(dmaPage && Active(r.dma1) && Active(r.dma2));
    if (execute_) {
        prev_ = same_ = next_ = quit_ = false;
        addressPrompt_ = valuePrompt_ = false;
        addressText_.clear();
        valueText_.clear();
    } else {
        prev_ = r.prev;
        same_ = r.same;
        next_ = r.next;
        quit_ = r.quit;
        addressPrompt_ = r.addressPrompt;
        valuePrompt_ = r.valuePrompt;
        addressText_ = r.addressText;
        valueText_ = r.valueText;
    }
    // Must follow the block above, which clears quit_ when execute_ is set; an active DMA keeps
    // Quit on offer.
    if (dmaPage && anyDma) quit_ = true;
    u.prev = prev_;
    u.same = same_;
    u.next = next_;
    u.quit = quit_;
    u.execute = execute_;
    u.tabs = execute_;

    // For a code without a page. It switches off buttons in the update only, so Prev(), Same() and
    // Next() still return the remembered values.
    const auto others = [&](bool quitOff) {
        u.prev = u.same = u.next = false;
        if (quitOff) u.quit = false;
        u.tell = true;
        u.addressPrompt = u.valuePrompt = false;
        u.addressText = r.addressText;
        u.valueText = r.valueText;
        u.interactive = false;
    };
    const auto prompts = [&] {
        u.tell = true;
        u.addressPrompt = r.addressPrompt;
        u.valuePrompt = r.valuePrompt;
        u.addressText = r.addressText;
        u.valueText = r.valueText;
        u.interactive = next_;
    };
    switch (sheet) {
    case SheetKind::PciMaster:
    case SheetKind::VmeMaster: {
        const bool vme = sheet == SheetKind::VmeMaster;
        if (const std::optional<std::uint32_t> kind = MasterKindForCode(r.lastCommand, vme)) {
            // Looks the kind up because a sheet may lack some pages. Without a match, activate
            // stays -1 and no page is told anything.
            for (std::size_t i = 0; i < pageKinds.size(); ++i)
                if (pageKinds[i] == *kind) {
                    u.activate = static_cast<int>(i);
                    prompts();
                    break;
                }
        } else {
            // Quit survives only on the DMA page with an active channel, and on the PCI sheet only
            // outside host mode.
            others((!vme && host) || !dmaPage || !anyDma);
        }
        break;
    }
    case SheetKind::Local:
        if (const std::optional<int> page = LocalPageForCode(r.lastCommand)) {
            u.activate = *page;
            prompts();
        } else {
            others(true);
        }
        break;
    case SheetKind::VmeInterrupt:
        u.answersShown = false;
        break;
    }
    return u;
}

} // namespace exer::pages

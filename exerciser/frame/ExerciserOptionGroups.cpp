/*
 * Turns a status block into option values and the user's edits back into command lines.
 * OptionsFromState decodes the block, PageValuesOnOpening brings two values into the range of
 * their fields, and OptionLines compares the opened values with the edited ones group by group.
 * The sheet kind decides which groups are compared. A changed group yields one line with its
 * values in a fixed order, or the short "opt 0" or "optx 0" when the edited values are all
 * defaults.
 */
#include "exerciser/frame/ExerciserOptionGroups.h"

#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserStateBlock.h"

#include <algorithm>
#include <cstdio>

namespace exer {

namespace {

std::string Join(const std::string& keyword, const std::vector<std::string>& values) {
    std::string s = keyword;
    for (const std::string& v : values) s += " " + v;
    return s;
}
std::string N(std::uint32_t v) { return std::to_string(v); }
std::string B(bool v) { return v ? "1" : "0"; }

// The option values index these lists, so changing the order of a list changes the word that is
// sent for a stored value.
const char* kDecode[] = {"B", "C", "5", "SUB", "7"};
const char* kTermination[] = {"SpResp", "Data", "TAbort", "SDtaPhD", "Retry", "DNxtADB"};
const char* kBbsy[] = {"ROR", "RWD", "ROC", "RNE"};
const char* kSpeed[] = {"VERYSLOW", "SLOW", "MEDIUM", "FAST", "ULTRAFAST"};

// An index past the end falls back to the first word, so the line still gets a word from the list:
// index 9 in kBbsy gives "ROR". The count passed in must match the list.
std::string Pick(const char* const* list, std::size_t n, std::uint32_t i) { return i < n ? list[i] : list[0]; }
// The stored value is one above the forced bit: 0 gives "None", 1 gives "0" and 2 gives "1".
std::string Force(std::uint32_t v) { return v == 0 ? "None" : std::to_string(static_cast<int>(v) - 1); }

} // namespace

std::uint32_t ClampWaitStates(std::uint32_t v) { return std::clamp<std::uint32_t>(v, 4, 15); }
std::uint32_t ClampAdbDelay(std::uint32_t v) { return std::clamp<std::uint32_t>(v, 1, 4095); }
// OptionLines uses this too, so an emptied field cannot leave a gap among the arguments of "optx".
std::string ErrorIndexOnLeave(const std::string& text) { return text.empty() ? "0" : text; }

// Both sides of the later comparison need these limits. If only the edited side had them, a
// reported wait state of 0 would differ from 4 and OptionLines would write a line without any
// edit.
ExerciserOptionValues PageValuesOnOpening(ExerciserOptionValues v) {
    v.waitStates = ClampWaitStates(v.waitStates);
    v.adbDelay = ClampAdbDelay(v.adbDelay);
    return v;
}

ExerciserOptionValues OptionsFromState(std::span<const std::uint8_t> s) {
    using exer::Le32At;
    // Starts from the defaults; localMemoryMapping is not read from the block and stays 0.
    ExerciserOptionValues o;
    o.latencyTimer = Le32At(s, kExerStateLatencyTimer);
    o.serr = Le32At(s, kExerStateSerr) != 0;
    o.parity = Le32At(s, kExerStateParity) != 0;
    o.busWidth = Le32At(s, kExerStateBusWidth);
    o.ignoreInitialLatency = Le32At(s, kExerStateIgnoreInitLatency) != 0;
    o.splitResponse = Le32At(s, kExerStateSplitResponse) != 0;
    o.masterRetries = Le32At(s, kExerStateMasterRetry);
    o.retryEnable = Le32At(s, kExerStateRetryEnable) != 0;
    o.retryDelay = Le32At(s, kExerStateRetryDelay);
    const std::uint32_t speed = LeBytes(s, kExerStateDecodeSpeed, 1);
    // Block values 3 to 7 become indexes 0 to 4 of kDecode, so 5 becomes index 2, the word "5".
    // Other values fall back to index 0.
    o.decodeSpeedIndex = speed >= 3 && speed <= 7 ? speed - 3 : 0;
    o.waitStates = LeBytes(s, kExerStateWaitStates, 1);
    o.termination = Le32At(s, kExerStateTargetTerm);
    o.splitErrorForced = Le32At(s, kExerStateSplitErrEnabled) != 0;
    char b[16];
    // Upper case without leading zeros, so 0x1F becomes "1F". OptionLines compares this as text,
    // which makes "1f" count as a change while the error is forced.
    std::snprintf(b, sizeof b, "%X", Le32At(s, kExerStateSplitErrValue));
    o.splitErrorIndex = b;
    o.adbDelay = Le32At(s, kExerStateNextAdbDelay);
    o.par = Le32At(s, kExerStateForcePar);
    o.par64 = Le32At(s, kExerStateForcePar64);
    o.perr = Le32At(s, kExerStatePerr) != 0;
    o.serrAssert = Le32At(s, kExerStateSerrAssert) != 0;
    o.busLevel = Le32At(s, kExerStateVmeBusLevel);
    o.bbsyRelease = Le32At(s, kExerStateVmeBbsyRelease);
    o.speed2esst = Le32At(s, kExerStateVme2esstSpeed);
    o.fairness = Le32At(s, kExerStateVmeFairness);
    o.arbitration = Le32At(s, kExerStateVmeArbitration);
    o.arbitrationTimeout = Le32At(s, kExerStateVmeTimeout);
    o.requireUserInput = Le32At(s, kExerStateUserInput) != 0;
    return o;
}

// Host mode is tested first and overrides the bus type.
std::vector<std::string> OptionPages(const ExerciserSheetKind& k) {
    if (k.host) return {"User Input", "Output Settings"};
    if (k.busType == 2) {
        std::vector<std::string> p{"VME Performance"};
        if (k.systemController) p.push_back("System Controller");
        p.push_back("User Input");
        p.push_back("Output Settings");
        return p;
    }
    if (k.busType == 1 && k.variant == 5)
        return {"Performance", "Protocol Violations/Overrides", "User Input", "Output Settings"};
    return {"Performance", "User Input", "Output Settings"};
}

std::vector<std::string> OptionLines(const ExerciserSheetKind& k, const ExerciserOptionValues& a,
                                     const ExerciserOptionValues& e) {
    std::vector<std::string> lines;
    // At most one of these four is true. In host mode none is, so a host sheet can yield only the
    // "user_input" line. Bus types other than 1 and 2 count as PCI.
    const bool vme = !k.host && k.busType == 2;
    const bool e2 = !k.host && k.busType == 1 && k.variant == 5;
    const bool pcix = !k.host && k.busType == 1 && !e2;
    const bool pci = !k.host && !vme && !e2 && !pcix;

    // 1. Performance.
    if (!k.host && !vme) {
        // Retries are not compared for PCI, and the split response only for PCI-X, because the
        // other kinds' lines have no place for them.
        bool changed = a.ignoreInitialLatency != e.ignoreInitialLatency || a.busWidth != e.busWidth ||
                       a.parity != e.parity || a.serr != e.serr || a.latencyTimer != e.latencyTimer ||
                       (!pci && a.masterRetries != e.masterRetries);
        if (pcix) changed = changed || a.splitResponse != e.splitResponse;
        if (changed) {
            // For E2 only the low byte counts, both in the default test and in the line.
            const std::uint32_t latency = e2 ? (e.latencyTimer & 0xFF) : e.latencyTimer;
            // PCI lines carry neither value, so both are set to their defaults here and cannot
            // keep the group from shrinking to "opt 0".
            const bool split = pci ? true : e.splitResponse;
            const std::uint32_t retries = pci ? 255 : e.masterRetries;
            const bool nonDefault = e.ignoreInitialLatency || e.busWidth != 0 || e.parity || e.serr || latency != 0 ||
                                    retries != 255 || (pcix && !split);
            if (!nonDefault) {
                lines.push_back("opt 0");
            } else {
                // The number of arguments depends on the kind. With only the latency changed to
                // 64, PCI sends "opt 1 64 0 0 0 0", E2 adds the retries ("255") and PCI-X adds the
                // split response and the retries ("1 255").
                std::vector<std::string> v{"1", N(latency), B(e.serr), B(e.parity), N(e.busWidth),
                                           B(e.ignoreInitialLatency)};
                if (pcix) v.push_back(B(split));
                if (!pci) v.push_back(N(retries));
                lines.push_back(Join("opt", v));
            }
        }
    }
    // 2. VME performance.
    if (vme && (a.busLevel != e.busLevel || a.bbsyRelease != e.bbsyRelease || a.speed2esst != e.speed2esst ||
                a.fairness != e.fairness)) {
        // These defaults must match those of ExerciserOptionValues. With only the bus level
        // changed to 2 the line is "opt 1 2 ROR FAST 0".
        const bool nonDefault = e.busLevel != 3 || e.bbsyRelease != 0 || e.speed2esst != 3 || e.fairness != 0;
        if (!nonDefault) lines.push_back("opt 0");
        else
            lines.push_back(Join("opt", {"1", N(e.busLevel), Pick(kBbsy, 4, e.bbsyRelease), Pick(kSpeed, 5, e.speed2esst),
                                         N(e.fairness)}));
    }
    // 3. User input.
    if (a.requireUserInput != e.requireUserInput) lines.push_back("user_input " + B(e.requireUserInput));
    // 4. Output settings are the output log's own (no line).
    // 5. Extended options (E2).
    if (e2) {
        // The error index counts only while the error is forced; otherwise the line says "None"
        // and the text has no effect.
        const bool changed = a.retryDelay != e.retryDelay || a.retryEnable != e.retryEnable ||
                             a.localMemoryMapping != e.localMemoryMapping || a.decodeSpeedIndex != e.decodeSpeedIndex ||
                             a.waitStates != e.waitStates || a.par != e.par || a.par64 != e.par64 || a.perr != e.perr ||
                             a.serrAssert != e.serrAssert || a.termination != e.termination ||
                             a.splitErrorForced != e.splitErrorForced ||
                             (e.splitErrorForced && a.splitErrorIndex != e.splitErrorIndex) || a.adbDelay != e.adbDelay;
        if (changed) {
            const bool nonDefault = !e.retryEnable || e.retryDelay != 0 || e.decodeSpeedIndex != 0 || e.waitStates != 4 ||
                                    e.termination != 0 || e.splitErrorForced || e.adbDelay != 1 || e.par != 0 ||
                                    e.par64 != 0 || e.perr || e.serrAssert;
            if (!nonDefault) {
                lines.push_back("optx 0");
            } else {
                // The order of the arguments is fixed. With only the wait states changed to 6 the
                // line is "optx 1 1 0 B 6 SpResp None 1 None None 0 0".
                lines.push_back(Join("optx", {"1", B(e.retryEnable), N(e.retryDelay), Pick(kDecode, 5, e.decodeSpeedIndex),
                                              N(e.waitStates), Pick(kTermination, 6, e.termination),
                                              e.splitErrorForced ? ErrorIndexOnLeave(e.splitErrorIndex) : "None",
                                              N(e.adbDelay), Force(e.par), Force(e.par64), B(e.perr), B(e.serrAssert)}));
            }
        }
    }
    // 6. System controller (VME with the page).
    if (vme && k.systemController &&
        (a.arbitration != e.arbitration || a.arbitrationTimeout != e.arbitrationTimeout)) {
        // The keyword is shared with the E2 group, but a sheet is never both E2 and VME, so at
        // most one "optx" line results. A timeout of 512 alone gives "optx 1 rr 512".
        const bool nonDefault = e.arbitration != 0 || e.arbitrationTimeout != 256;
        if (!nonDefault) lines.push_back("optx 0");
        else lines.push_back(Join("optx", {"1", e.arbitration == 1 ? "p" : "rr", N(e.arbitrationTimeout)}));
    }
    // Empty when no compared value changed.
    return lines;
}

} // namespace exer

#pragma once
// The layout the setup view keeps in a setup file: the page shown and, per
// page, the sequencer and the event row selected. A file always carries it;
// without a view the defaults are written (page 0, sequencer 0, row 0 on
// every page).

#include <cstdint>
#include <vector>

namespace plat { class Archive; }

struct SetupPagePosition {
    std::uint32_t sequencer = 0;
    std::uint32_t eventRow = 0;
    bool operator==(const SetupPagePosition&) const = default;
};

class CSetupViewState {
public:
    static constexpr std::uint32_t kVersion = 3;

    CSetupViewState() = default;
    // Defaults for a setup of that many sub-setups (at least one page).
    explicit CSetupViewState(int subSetups);

    std::uint32_t activeTab = 0;
    std::vector<SetupPagePosition> pages;

    // Writes version 3; reads versions 1 to 3 (version 1 has no event rows).
    // A short body raises plat::ArchiveError, an unknown version
    // setup::SetupFileError; the state is then unchanged.
    void Serialize(plat::Archive& ar);

    bool operator==(const CSetupViewState&) const = default;
};

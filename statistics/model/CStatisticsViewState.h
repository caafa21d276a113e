#pragma once
// The layout the statistics setup window keeps in a .ssp file: the active
// tab and, per tab, the counter page selected. A file always carries it;
// without a window the state read with the document is written, or for a
// new document tab 0 and one tab on page 0.

#include <cstdint>
#include <vector>

namespace plat { class Archive; }

class CStatisticsViewState {
public:
    static constexpr std::uint32_t kVersion = 1;

    std::uint32_t activeTab = 0;
    std::vector<std::uint32_t> pages = {0};

    // Writes version 1. Reading another version raises setup::SetupFileError,
    // a short block plat::ArchiveError; the state is then unchanged.
    void Serialize(plat::Archive& ar);

    bool operator==(const CStatisticsViewState&) const = default;
};
